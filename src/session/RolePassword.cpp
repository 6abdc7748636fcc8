/*
 * Finds the application role's password and checks its form before handing it out. The environment
 * variable comes first, and the configuration file is read only when that is empty.
 */
#include "session/RolePassword.h"
#include "core/Exceptions.h"
#include <QFile>
#include <QRegularExpression>

namespace korva::session {

QString rolePassword()
{
    QString password = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    if (password.isEmpty()) {
        const QString config = qEnvironmentVariable("KORVA_CONFIG");
        if (!config.isEmpty()) {
            QFile f(config);
            if (!f.open(QIODevice::ReadOnly))
                throw korva::Exception(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                                           .arg(config, f.errorString()));
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                // 14 is the length of "role_password=". The loop does not stop at a match, so the
                // last such line wins, even an empty one. "role_password= abc " gives "abc".
                if (line.startsWith(QLatin1String("role_password="))) password = line.mid(14).trimmed();
            }
        }
    }
    if (password.isEmpty())
        throw korva::Exception(QStringLiteral(
            "A senha do papel da aplicação não está configurada (KORVA_ROLE_PASSWORD ou KORVA_CONFIG)."));
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!allowed.match(password).hasMatch())
        throw korva::Exception(QStringLiteral("A senha do papel da aplicação configurada é inválida."));
    return password;
}

} // namespace korva::session
