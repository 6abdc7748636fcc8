/*
 * Finds a statement's translation by its text, then by dialect and the types of the bound values;
 * on a miss it parses, translates and stores a new one.
 */
#include "sql/TranslationCache.h"
#include "sql/SqlParser.h"

namespace korva::oracle::sql {

namespace {

// The SQL type of the value a parameter is bound with.
OraType boundType(const db::ParamValues &params, const QString &name)
{
    const auto it = params.find(name);
    return it == params.end() ? OraType::Unknown : boundValueType(it->second);
}

// Types must match exactly: a translation made for a Number does not fit a NULL, whose type is
// Unknown.
bool fits(const Translation &tr, const db::ParamValues &params)
{
    for (qsizetype i = 0; i < tr.params.size(); ++i)
        if (tr.paramTypes[static_cast<std::size_t>(i)] != boundType(params, tr.params[i])) return false;
    return true;
}

} // namespace

std::shared_ptr<const Translation> TranslationCache::translation(const QString &text, const db::ParamValues &params,
                                                                 const Dialect &dialect, const Catalog &catalog)
{
    auto it = m_entries.find(text);
    if (it != m_entries.end()) {
        for (const Entry &e : *it)
            if (e.dialect == &dialect && fits(*e.translation, params)) return e.translation;
    }
    // Either step may raise, before the cache changes, so a failed text leaves no entry.
    const Statement st = parseStatement(text);
    auto tr = std::make_shared<const Translation>(translate(
        st, catalog, [&params](const QString &name) { return boundType(params, name); }, dialect));
    if (qEnvironmentVariableIsSet("KORVA_TRACE_TRANSLATION"))
        qInfo("oracle: %s\n%s: %s", qUtf8Printable(text), qUtf8Printable(dialect.name()), qUtf8Printable(tr->sql));
    if (m_entries.size() > kMaxTexts) {
        m_entries.clear();
        // clear() invalidated the iterator; end() makes the text be inserted again.
        it = m_entries.end();
    }
    if (it == m_entries.end()) it = m_entries.insert(text, {});
    // The oldest goes first; a caller still holding it shares its ownership.
    if (it->size() >= kMaxPerText) it->erase(it->begin());
    it->push_back({&dialect, tr});
    return tr;
}

} // namespace korva::oracle::sql
