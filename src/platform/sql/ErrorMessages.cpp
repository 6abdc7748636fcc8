/*
 * Turns the text of an Oracle error into the message shown to users. mensagemErro reads the error
 * number from the text and then takes the raised text, the entry of the errorMessages table, or
 * the input itself.
 */
#include "sql/ErrorMessages.h"
#include "sql/OracleText.h"
#include <QHash>
#include <QRegularExpression>

namespace korva::oracle {

const QHash<int, QString> &errorMessages()
{
    // Built once, on the first call; the reference returned stays valid for later callers, and
    // mensagemErro looks its codes up in the same table.
    static const QHash<int, QString> messages = {
        {1, QStringLiteral("Registro já cadastrado: a chave informada já existe.")},
        {54, QStringLiteral("Registro bloqueado por outro usuário. Tente novamente em instantes.")},
        {60, QStringLiteral("Registro bloqueado por outro usuário. Tente novamente em instantes.")},
        {904, QStringLiteral("Coluna inexistente no banco de dados.")},
        {942, QStringLiteral("Tabela ou visão inexistente no banco de dados.")},
        {1400, QStringLiteral("Campo obrigatório não informado.")},
        {1403, QStringLiteral("Nenhum registro encontrado.")},
        {1407, QStringLiteral("Campo obrigatório não informado.")},
        {1438, QStringLiteral("Valor maior que o permitido para o campo.")},
        {1476, QStringLiteral("Divisão por zero.")},
        {1722, QStringLiteral("Número inválido.")},
        {1830, QStringLiteral("Data inválida.")},
        {1839, QStringLiteral("Data inválida.")},
        {1843, QStringLiteral("Mês inválido.")},
        {1847, QStringLiteral("Dia do mês inválido.")},
        {1858, QStringLiteral("Data inválida: foram encontradas letras onde se esperavam números.")},
        {1861, QStringLiteral("Data em formato inválido.")},
        {2291, QStringLiteral("Registro relacionado não encontrado (chave estrangeira).")},
        {2292, QStringLiteral("Registro possui dependentes e não pode ser excluído.")},
        {12899, QStringLiteral("Valor muito grande para o campo.")},
    };
    return messages;
}

QString mensagemErro(const QString &errorText)
{
    const QHash<int, QString> &messages = errorMessages();
    const int code = oratext::errorCode(errorText);
    if (code >= 20000 && code <= 20999) {
        // "ORA-20001: <text>\nORA-06512: at ..." gives <text>
        static const QRegularExpression re(QStringLiteral("ORA-20\\d{3}: ?([^\\n]*)"));
        // The first match counts and ends at the line break: "ORA-20001: Saldo
        // insuficiente\nORA-06512: at ..." gives "Saldo insuficiente", without the call stack
        // below it.
        const auto m = re.match(errorText);
        return m.captured(1).trimmed();
    }
    // A code with no entry falls through to the unchanged text, so an unexpected error keeps its
    // details.
    const auto it = messages.constFind(code);
    if (it != messages.constEnd()) return *it;
    return errorText;
}

} // namespace korva::oracle
