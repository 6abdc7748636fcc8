// The dialect kernel on its own, without a database: the translation cache
// both backends share, and the settings' rules both backends keep by.
#include "core/Exceptions.h"
#include "pg/PgDialect.h"
#include "sql/ServerSettingRules.h"
#include "sql/TranslationCache.h"
#include "sql/TranslationScope.h"
#include "sqlite/SqliteDialect.h"
#include <QTest>

using namespace korva;
using korva::oracle::ServerSettingRules;
using korva::oracle::sql::OraType;
using korva::oracle::sql::TableInfo;
using korva::oracle::sql::Translation;
using korva::oracle::sql::TranslationCache;

namespace {

const QString kQuery = QStringLiteral("SELECT descricao FROM korva_mat.camara WHERE id_camara = :id");

// A catalog of one table that counts how often it is asked.
struct CountingCatalog {
    int lookups = 0;
    oracle::sql::Catalog catalog()
    {
        return [this](const QString &name) -> std::optional<TableInfo> {
            ++lookups;
            if (name != u"korva_mat__camara" && name != u"dual") return std::nullopt;
            TableInfo t;
            t.sql = oracle::sql::quotedName(name);
            if (name == u"dual") t.columns = {{QStringLiteral("DUMMY"), OraType::Text}};
            else
                t.columns = {{QStringLiteral("ID_CAMARA"), OraType::Number},
                             {QStringLiteral("DESCRICAO"), OraType::Text}};
            return t;
        };
    }
};

db::ParamValues bound(const Variant &id)
{
    return {{QStringLiteral("ID"), id}};
}

} // namespace

class TestKernel : public QObject {
    Q_OBJECT

private slots:
    // A text run again with values of the same types is not translated again;
    // values of another type get a translation of their own, and the first
    // one stays.
    void cacheKeysByTextAndBoundTypes()
    {
        TranslationCache cache;
        CountingCatalog cat;
        const auto &sqlite = oracle::SqliteDialect::instance();
        const auto number = cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog());
        const int lookups = cat.lookups;
        QVERIFY(lookups > 0);
        QCOMPARE(cache.translation(kQuery, bound(Variant::fromInt(7)), sqlite, cat.catalog()).get(), number.get());
        QCOMPARE(cat.lookups, lookups);

        const auto text =
            cache.translation(kQuery, bound(Variant::fromString(QStringLiteral("5"))), sqlite, cat.catalog());
        QVERIFY(text != number);
        QCOMPARE(text->paramTypes, std::vector<OraType>{OraType::Text});
        QCOMPARE(number->paramTypes, std::vector<OraType>{OraType::Number});
        QCOMPARE(cache.translation(kQuery, bound(Variant::fromDouble(1)), sqlite, cat.catalog()).get(), number.get());
    }

    // One cache serves each dialect its own text: PostgreSQL never gets the
    // SQLite placeholders, nor the other way round.
    void cacheKeepsDialectsApart()
    {
        TranslationCache cache;
        CountingCatalog cat;
        const pg::PgDialect postgres;
        const auto &sqlite = oracle::SqliteDialect::instance();
        const auto onSqlite = cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog());
        const auto onPg = cache.translation(kQuery, bound(Variant::fromDouble(5)), postgres, cat.catalog());
        QVERIFY(onPg != onSqlite);
        QVERIFY2(onSqlite->sql.contains(u"?1"), qPrintable(onSqlite->sql));
        QVERIFY2(onPg->sql.contains(u"$1::numeric") && !onPg->sql.contains(u"?1"), qPrintable(onPg->sql));
        QCOMPARE(cache.translation(kQuery, bound(Variant::fromDouble(6)), sqlite, cat.catalog()).get(), onSqlite.get());
        QCOMPARE(cache.translation(kQuery, bound(Variant::fromDouble(6)), postgres, cat.catalog()).get(), onPg.get());
    }

    // After DDL the tables may differ: clear() makes the next run ask the catalog again.
    void clearForgetsEveryTranslation()
    {
        TranslationCache cache;
        CountingCatalog cat;
        const auto &sqlite = oracle::SqliteDialect::instance();
        const auto first = cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog());
        const int lookups = cat.lookups;
        cache.clear();
        QVERIFY(cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog()) != first);
        QVERIFY(cat.lookups > lookups);
    }

    // A program that sends ever new texts, or one text with ever new types,
    // keeps a bounded cache: the oldest translations go, the newest stay.
    void cacheIsBounded()
    {
        TranslationCache cache;
        CountingCatalog cat;
        const auto &sqlite = oracle::SqliteDialect::instance();
        const QString twoParams = QStringLiteral("SELECT :a, :b FROM dual");
        const Variant values[] = {Variant::null(), Variant::fromDouble(1), Variant::fromString(QStringLiteral("x"))};
        std::vector<std::shared_ptr<const Translation>> kept;
        for (const Variant &a : values)
            for (const Variant &b : values)
                kept.push_back(cache.translation(twoParams, {{QStringLiteral("A"), a}, {QStringLiteral("B"), b}},
                                                 sqlite, cat.catalog()));
        QVERIFY(kept.size() > TranslationCache::kMaxPerText);
        const db::ParamValues oldest{{QStringLiteral("A"), values[0]}, {QStringLiteral("B"), values[0]}};
        const db::ParamValues newest{{QStringLiteral("A"), values[2]}, {QStringLiteral("B"), values[2]}};
        QCOMPARE(cache.translation(twoParams, newest, sqlite, cat.catalog()).get(), kept.back().get());
        QVERIFY(cache.translation(twoParams, oldest, sqlite, cat.catalog()) != kept.front());

        const auto first = cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog());
        std::shared_ptr<const Translation> last;
        for (qsizetype i = 0; i <= TranslationCache::kMaxTexts; ++i)
            last = cache.translation(QStringLiteral("SELECT %1 FROM dual").arg(i), {}, sqlite, cat.catalog());
        QCOMPARE(cache
                     .translation(QStringLiteral("SELECT %1 FROM dual").arg(TranslationCache::kMaxTexts), {}, sqlite,
                                  cat.catalog())
                     .get(),
                 last.get());
        QVERIFY(cache.translation(kQuery, bound(Variant::fromDouble(5)), sqlite, cat.catalog()) != first);
    }

    // What each backend stores for a setting, decided once: a password only
    // as its salted hash, an offset as the integer it holds; anything else is
    // refused with a message that names the fault.
    void settingStoredValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored"); // empty: a hash of value
        QTest::addColumn<QString>("refusal");
        QTest::newRow("offset") << "clock_offset_seconds"
                                << "-14400"
                                << "-14400"
                                << "";
        QTest::newRow("offset with blanks") << "clock_offset_seconds"
                                            << " 3600 "
                                            << "3600"
                                            << "";
        QTest::newRow("offset with fraction")
            << "clock_offset_seconds"
            << "1.5"
            << ""
            << "clock_offset_seconds must be an integer number of seconds, not \"1.5\"";
        QTest::newRow("offset empty") << "clock_offset_seconds"
                                      << ""
                                      << ""
                                      << "clock_offset_seconds must be an integer number of seconds, not \"\"";
        QTest::newRow("password") << "role_password"
                                  << "s3nha-çã"
                                  << ""
                                  << "";
        QTest::newRow("password empty") << "role_password"
                                        << ""
                                        << ""
                                        << "The role password must not be empty";
        QTest::newRow("key in other case")
            << "ROLE_PASSWORD"
            << "x"
            << ""
            << "Unknown server setting \"ROLE_PASSWORD\" (known: role_password, clock_offset_seconds)";
        QTest::newRow("unknown key") << "functions_version"
                                     << "1"
                                     << ""
                                     << "Unknown server setting \"functions_version\" (known: role_password, "
                                        "clock_offset_seconds)";
    }

    void settingStoredValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        QCOMPARE(ServerSettingRules::isKnown(key), refusal.isEmpty() || !refusal.startsWith(u"Unknown"));
        if (!refusal.isEmpty()) {
            try {
                ServerSettingRules::storedValue(key, value);
                QFAIL("the value was taken");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), refusal);
            }
            return;
        }
        const QString kept = ServerSettingRules::storedValue(key, value);
        if (!stored.isEmpty()) {
            QCOMPARE(kept, stored);
            return;
        }
        QVERIFY(!kept.contains(value));
        QVERIFY(ServerSettingRules::matchesHash(kept, value));
        QVERIFY(!ServerSettingRules::matchesHash(kept, value + QLatin1Char(' ')));
        // A fresh salt each time: two servers with one password keep different texts.
        QVERIFY(ServerSettingRules::storedValue(key, value) != kept);
    }
};

QTEST_GUILESS_MAIN(TestKernel)
#include "tst_kernel.moc"
