#pragma once
#include <QString>
#include <exception>
#include <string>

namespace korva {

// Base of every error the system raises. Carries a user-readable message.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }
    virtual QString className() const { return QStringLiteral("Exception"); }

private:
    QString m_message;
    std::string m_utf8;
};

// The text of any error: the message of the system's own, what() of others.
inline QString exceptionMessage(const std::exception &e)
{
    const auto *k = dynamic_cast<const Exception *>(&e);
    return k ? k->message() : QString::fromUtf8(e.what());
}

// Silent abort: ends an action without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};

// Raised by the access layer and the database server. The message holds the
// server's text ("ORA-01722: invalid number"), oracleCode() its number (0 if none).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, int oracleCode = 0) : Exception(std::move(message)), m_code(oracleCode) {}
    int oracleCode() const { return m_code; }
    QString className() const override { return QStringLiteral("EDatabaseError"); }

private:
    int m_code;
};

// A text that could not be read as a number or a date.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// A value of a kind the operation does not accept.
class EVariantError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EVariantError"); }
};

} // namespace korva
