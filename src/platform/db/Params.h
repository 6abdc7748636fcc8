#pragma once
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/Connection.h"
#include "db/SqlParams.h"
#include <QString>
#include <memory>
#include <vector>

namespace korva::db {

// How a parameter value is bound.
enum class ParamType { Unknown, Float, Integer, String, Date, DateTime };

QString paramTypeName(ParamType t); // "Float", "Integer", ...

// One named parameter of a statement. Its value goes to the connection as a
// Variant: Double, Integer, UString or Date; null after clear().
class Param {
public:
    explicit Param(QString name);

    const QString &name() const { return m_name; } // as first written in the statement
    QString key() const;                           // name under which it is bound
    ParamType dataType() const { return m_type; }
    bool isBound() const { return m_bound; }
    bool isNull() const { return m_value.isNullOrEmpty(); }
    const Variant &value() const { return m_value; }

    void setAsFloat(double v);
    void setAsInteger(std::int32_t v);
    void setAsString(const QString &v);
    void setAsDate(DateTime v); // the time of day is dropped
    void setAsDateTime(DateTime v);
    // Binds by the value's kind: integers as Integer, other numbers as Float,
    // texts as String, date-times as DateTime; null or empty clears.
    void setValue(const Variant &v);
    // Binds null (the parameter counts as bound).
    void clear();
    // Back to the state of a fresh parameter: unbound, no type.
    void unbind();

    double asFloat() const { return m_value.toDouble(); }
    std::int32_t asInteger() const { return m_value.toInt(); }
    QString asString() const { return m_value.toString(); }
    DateTime asDateTime() const { return m_value.toDateTime(); }

private:
    friend class Params;
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    Variant m_value;
    bool m_bound = false;
};

// The parameters of one statement, in order of first appearance.
class Params {
public:
    Params() = default;
    Params(const Params &) = delete;
    Params &operator=(const Params &) = delete;

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Param &at(int i) { return *m_items.at(static_cast<std::size_t>(i)); }
    const Param &at(int i) const { return *m_items.at(static_cast<std::size_t>(i)); }

    // Case-insensitive; raises EDatabaseError "Parameter 'X' not found".
    Param &paramByName(const QString &name);
    const Param &paramByName(const QString &name) const;
    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;

    // Replaces the list by the parameters of a statement; a parameter whose name
    // was already there keeps its type and value.
    void rebuild(const QList<SqlParamName> &names);
    void clear() { m_items.clear(); }

    // Names of the parameters still unbound, in order.
    QStringList unboundNames() const;
    // The bound values, keyed as the connection expects them.
    ParamValues values() const;

private:
    std::vector<std::unique_ptr<Param>> m_items;
};

} // namespace korva::db
