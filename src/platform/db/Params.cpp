/*
 * Holds the parameters of a statement and hands their values to the connection. rebuild() fits the
 * list to the names found in a new statement, keeping the values of those that remain; the setters
 * then record a type, a value and the bound flag together. unboundNames() reports what was not
 * given, and values() collects the rest under their keys. Lookups compare sqlParamKey() results,
 * not spellings.
 */
#include "db/Params.h"
#include "core/Exceptions.h"
#include <QHash>

namespace korva::db {

QString paramTypeName(ParamType t)
{
    switch (t) {
    case ParamType::Float: return QStringLiteral("Float");
    case ParamType::Integer: return QStringLiteral("Integer");
    case ParamType::String: return QStringLiteral("String");
    case ParamType::Date: return QStringLiteral("Date");
    case ParamType::DateTime: return QStringLiteral("DateTime");
    case ParamType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

Param::Param(QString name) : m_name(std::move(name)) {}

QString Param::key() const
{
    return sqlParamKey(m_name);
}

void Param::setAsFloat(double v)
{
    m_type = ParamType::Float;
    m_value = Variant::fromDouble(v);
    m_bound = true;
}

void Param::setAsInteger(std::int32_t v)
{
    m_type = ParamType::Integer;
    m_value = Variant::fromInt(v);
    m_bound = true;
}

void Param::setAsString(const QString &v)
{
    m_type = ParamType::String;
    m_value = Variant::fromString(v);
    m_bound = true;
}

void Param::setAsDate(DateTime v)
{
    m_type = ParamType::Date;
    // The time of day is cut off here; setAsDateTime keeps it.
    m_value = Variant::fromDateTime(v.dateOnly());
    m_bound = true;
}

void Param::setAsDateTime(DateTime v)
{
    m_type = ParamType::DateTime;
    m_value = Variant::fromDateTime(v);
    m_bound = true;
}

void Param::setValue(const Variant &v)
{
    if (v.isNullOrEmpty()) clear();
    else if (v.isDate()) setAsDateTime(DateTime(v.rawDouble()));
    else if (v.isIntegral() || v.type() == VarType::Boolean) {
        // A boolean true arrives as -1. Integers outside 32 bits become floats: 3000000000 is
        // bound as Float 3000000000.0.
        const std::int64_t i = v.toInt64();
        if (i >= INT32_MIN && i <= INT32_MAX) setAsInteger(static_cast<std::int32_t>(i));
        else setAsFloat(static_cast<double>(i));
    } else if (v.isNumeric()) setAsFloat(v.toDouble());
    else setAsString(v.toString());
}

// Binds an explicit null and leaves the type as it was, whereas unbind() forgets type and value
// and makes the parameter count as not given.
void Param::clear()
{
    m_value = Variant::null();
    m_bound = true;
}

void Param::unbind()
{
    m_type = ParamType::Unknown;
    m_value = Variant();
    m_bound = false;
}

Param *Params::findParam(const QString &name)
{
    const QString key = sqlParamKey(name);
    for (auto &p : m_items)
        if (p->key() == key) return p.get();
    return nullptr;
}

const Param *Params::findParam(const QString &name) const
{
    return const_cast<Params *>(this)->findParam(name);
}

Param &Params::paramByName(const QString &name)
{
    if (Param *p = findParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param &Params::paramByName(const QString &name) const
{
    return const_cast<Params *>(this)->paramByName(name);
}

void Params::rebuild(const QList<SqlParamName> &names)
{
    // The parameters kept from the last statement, by key.
    QHash<QString, std::unique_ptr<Param> *> old;
    // The hash points at the slots of m_items, so m_items must not change until the new list is
    // complete.
    for (auto &p : m_items)
        if (p) old.insert(p->key(), &p);
    std::vector<std::unique_ptr<Param>> items;
    items.reserve(static_cast<std::size_t>(names.size()));
    for (const SqlParamName &n : names) {
        std::unique_ptr<Param> kept;
        // Moving out empties the slot, so a key listed twice gives the kept parameter to its first
        // place and a fresh, unbound one to the second.
        if (std::unique_ptr<Param> *slot = old.value(n.key)) kept = std::move(*slot);
        if (kept) {
            // Same parameter, spelled as the new statement spells it.
            kept->m_name = n.spelling;
            items.push_back(std::move(kept));
        } else {
            items.push_back(std::make_unique<Param>(n.spelling));
        }
    }
    // Kept parameters stay at the same address, but those absent from the new names are destroyed
    // here, and pointers from findParam() to them become invalid.
    m_items = std::move(items);
}

QStringList Params::unboundNames() const
{
    QStringList out;
    for (const auto &p : m_items)
        if (!p->isBound()) out << p->name();
    return out;
}

ParamValues Params::values() const
{
    ParamValues out;
    for (const auto &p : m_items) {
        // Unbound parameters are left out rather than sent as null. If two share a key, the later
        // bound one wins.
        if (p->isBound()) out[p->key()] = p->isNull() ? Variant::null() : p->value();
    }
    return out;
}

} // namespace korva::db
