#pragma once
#include "db/Connection.h"
#include "sql/SqlTranslator.h"
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace korva::oracle::sql {

// A connection's translations, by statement text and dialect: a statement is
// parsed and translated once, and again only for values of other types (a
// translation holds for the types of the values it was made with). Bounded,
// so that a program that sends ever new texts keeps a small cache.
class TranslationCache {
public:
    // The translation of text into the dialect for values like params: the
    // cached one, or one parsed and translated against the catalog. Raises
    // EDatabaseError with Oracle's texts as parsing and translating do.
    // KORVA_TRACE_TRANSLATION in the environment logs each new translation.
    std::shared_ptr<const Translation> translation(const QString &text, const db::ParamValues &params,
                                                   const Dialect &dialect, const Catalog &catalog);

    // Forgets every translation (after DDL: the tables they name may differ).
    void clear() { m_entries.clear(); }

    // At most this many texts are kept, and this many translations of one text.
    static constexpr qsizetype kMaxTexts = 512;
    static constexpr std::size_t kMaxPerText = 8;

private:
    struct Entry {
        const Dialect *dialect;
        std::shared_ptr<const Translation> translation;
    };
    QHash<QString, std::vector<Entry>> m_entries;
};

} // namespace korva::oracle::sql
