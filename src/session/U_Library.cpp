/*
 * Answers small questions with one short server query per call and holds the few values the base
 * windows share. The lookups build a query through newQuery, bind their values, open it and read
 * the first row, with no caching between calls. The IN-list functions and LeParametrosSessao also
 * change rows on the server. The shared state lives in function-local statics handed out by
 * reference.
 */
#include "session/U_Library.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/Query.h"

namespace korva::session {

namespace {

// The query comes back neither opened nor executed, so that the caller can bind its parameters
// first.
std::unique_ptr<db::Query> newQuery(const QStringList &sql)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(DataBaseAlias());
    q->setSql(sql);
    return q;
}

// 32 is the distance from 'a' (97) to 'A' (65). Accented letters fall outside the range and stay
// as they are: "São" becomes "SãO".
QString upperAscii(QString s)
{
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return s;
}

} // namespace

QString BuscaNomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
    auto q =
        newQuery({QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q->open();
    return q->isEmpty() ? QString() : upperAscii(q->fieldByName(QStringLiteral("NOME")).asString());
}

std::unique_ptr<QImage> BuscaLogotipoEmpresa()
{
    try {
        auto q = newQuery({QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                           QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")});
        q->open();
        // No company row, an empty logo column and data that does not load as BMP all end the same
        // way, as null.
        if (q->isEmpty() || q->fieldByName(QStringLiteral("LOGOTIPO")).isNull()) return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q->fieldByName(QStringLiteral("LOGOTIPO")).asBytes(), "BMP")) return nullptr;
        return image;
    } catch (const std::exception &) {
        // A logo is optional: any failure leaves the report without one.
        return nullptr;
    }
}

// Key NOME_ID, column NOME, table T and condition "A = 1 OR B = 2" give SELECT NOME FROM T WHERE
// NOME_ID = :1 AND (A = 1 OR B = 2). If several rows match, the first one returned is used.
Variant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &chave, const QString &condicao,
                        const Variant &valor)
{
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                    + chave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from matching rows with another key.
    if (!condicao.isEmpty()) sql << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    auto q = newQuery(sql);
    q->paramByName(QStringLiteral("1")).setAsString(valor.toString());
    q->open();
    if (q->isEmpty()) return Variant::null();
    return q->field(0).asVariant();
}

Variant EmpresaAtual()
{
    auto q = newQuery({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
    q->open();
    return Variant::fromInt(q->fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

DateTime DataHoraServidor()
{
    auto q = newQuery({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q->open();
    return q->fieldByName(QStringLiteral("Data")).asDateTime();
}

void LimpaClausula(int chave)
{
    auto q = newQuery({QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave")});
    q->paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q->execSQL();
}

// The kind of the value picks the one column that is filled beside CHAVE. Values add up under the
// same key until LimpaClausula deletes them.
void GravaClausula(int chave, const Variant &valor)
{
    QString coluna;
    switch (valor.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: coluna = QStringLiteral("NUMERO ) "); break;
    case VarType::Date: coluna = QStringLiteral("DATA )"); break;
    case VarType::String:
    case VarType::UString: coluna = QStringLiteral("CARACTER ) "); break;
    // Thrown before a query is built; a null value lands here too, as it has no case above.
    default: throw EVariantError(QStringLiteral("Tipo de dado inválido!"));
    }
    auto q = newQuery({QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "), coluna,
                       QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q->paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Numbers and dates are bound as text as well, which leaves the conversion to the column's
    // type to the server.
    q->paramByName(QStringLiteral("DADOS")).setAsString(valor.toString());
    q->execSQL();
}

// Reading consumes the rows: a second call returns an empty text unless new ones have been
// published. A row named "*BDE*USER NAME" with value X becomes the line "USER NAME=X".
QString LeParametrosSessao()
{
    auto q = newQuery({QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value")});
    q->open();
    QString text;
    for (q->first(); !q->eof(); q->next()) {
        QString name = q->fieldByName(QStringLiteral("name")).asString();
        name.remove(QStringLiteral("*BDE*"));
        text += name + QLatin1Char('=') + q->fieldByName(QStringLiteral("c_value")).asString() + QStringLiteral("\r\n");
    }
    q->close();
    // With nothing read there is nothing to delete, so the second statement is not sent.
    if (!text.isEmpty()) {
        q->setSql({QStringLiteral("delete korva.korva_session where name like '*BDE*%'")});
        q->execSQL();
    }
    return text;
}

// Callers read and assign through the reference, so everyone sees the same name; it starts empty.
QString &NomeFormAtual()
{
    static QString name;
    return name;
}

bool &FormCriado()
{
    static bool created = false;
    return created;
}

// Indexed from zero: month 3, "Março", is at index 2.
const QStringList &Meses()
{
    static const QStringList months{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                    QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                    QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                    QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return months;
}

const QStringList &TiposMovimento()
{
    static const QStringList kinds{QStringLiteral("Expedição"), QStringLiteral("Receção"), QStringLiteral("Devolução")};
    return kinds;
}

} // namespace korva::session
