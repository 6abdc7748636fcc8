// The lookup's query text: markers, WHERE and ORDER BY lines, and the search
// text reaching the server only as a literal.
#include "TestServer.h"
#include "core/Exceptions.h"
#include "lookup/LookupStatement.h"
#include <QTest>

using namespace korva;
using lookup::CaseMode;
using lookup::LookupStatement;

// Checks the text that LookupStatement builds, in two ways. The layout, column reference, toggled
// order and predicate tests compare strings and never send a statement. The search tests edit one
// list of lines in place with search and sort, join it, run it on the test server and compare the
// descriptions that come back. QtTest calls init before each test function and again for each data
// row, so these tests share the connection and table layout but no changed rows.
class TestLookupStatement : public QObject {
    Q_OBJECT

    std::unique_ptr<oracle::OracleConnection> conn;

    // Runs a built statement and returns its second column, the description, in the order the
    // server delivers the rows. The lines must form a query, since the result's rows are read
    // without a check. No matching rows gives an empty list.
    QStringList run(const QStringList &lines)
    {
        db::StatementResult r = conn->execute(lines.join(QLatin1Char('\n')), {});
        QStringList out;
        for (int i = 0; i < r.rows->rowCount(); ++i) out << r.rows->value(i, 1).toString();
        return out;
    }

    // Stands in for the SQL a dialog hands over. Its aliases are quoted and hold accents and small
    // letters, so the outer WHERE and ORDER BY can reach them only by the exact quoted names
    // "Código" and "Câmara".
    static QString callerSql()
    {
        return QStringLiteral(
            "SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ");
    }

private slots:
    void init()
    {
        // Assigning here destroys the connection of the previous test, but only after the new one
        // has been opened with the table in place.
        conn = korva::testing::openServer(korva::testing::ServerSetup().run(
            {QStringLiteral("CREATE TABLE korva_mat.camara (codigo_camara NUMBER, descricao VARCHAR2(60))")}));
        // Each text carries something that would change a statement if it were pasted in unquoted:
        // a quote, a line comment, a block comment, a semicolon. The mixed spellings of câmara
        // tell the case modes apart. The expected lists below depend on these exact texts and on
        // their order.
        const char *const rows[] = {"Câmara O'Brien",        "Túnel -- 2",      "Antecâmara /* fria */",
                                    "Estoque; DROP TABLE x", "CÂMARA SÃO JOÃO", "Expedição"};
        // The increment comes before use, so codes run from 1 to 6 in array order. Later tests
        // rely on this: code 3 is the Antecâmara row, and codes up to 2 are the O'Brien and Túnel
        // rows.
        int code = 0;
        for (const char *d : rows)
            conn->execute(QStringLiteral("INSERT INTO korva_mat.camara VALUES (:c, :d)"),
                          {{QStringLiteral("C"), Variant::fromInt(++code)},
                           {QStringLiteral("D"), Variant::fromString(QString::fromUtf8(d))}});
    }

    void openLayout()
    {
        // An empty sort column gives exactly five lines, ending in the ORDER BY marker. Both
        // markers are present even with nothing below them, and the WHERE marker sits at index 3,
        // which the search tests count on.
        QCOMPARE(
            LookupStatement::open(QStringLiteral("select 1 from dual"), QString()),
            (QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("select 1 from dual"), QStringLiteral(")"),
                         QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")}));
        // A given sort column adds one line after the marker. Its name is trimmed before quoting;
        // blanks left inside the quotes would name a different column.
        QCOMPARE(LookupStatement::open(QStringLiteral("x"), QStringLiteral("  Câmara ")).last(),
                 QStringLiteral("ORDER BY \"Câmara\""));
    }

    void aliasedLayout()
    {
        QCOMPARE(LookupStatement::openAliased(QStringLiteral("select 1 from dual")),
                 (QStringList{QStringLiteral("SELECT T.*  FROM ("), QStringLiteral("select 1 from dual"),
                              QStringLiteral(") T "), QStringLiteral("/* Clausula WHERE */"),
                              QStringLiteral("/* Clausula ORDER BY */")}));
    }

    // A name stays bare only when quoting would make no difference to Oracle: unaccented capitals,
    // digits and underscores, not starting with a digit. Otherwise it is put in double quotes.
    void columnReference_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reference");
        QTest::newRow("plain") << "ATIVO"
                               << "ATIVO";
        QTest::newRow("digits and underscore") << "FL_ATIVO_2"
                                               << "FL_ATIVO_2";
        QTest::newRow("mixed case") << "Ativo"
                                    << "\"Ativo\"";
        QTest::newRow("accents") << "SITUAÇÃO"
                                 << "\"SITUAÇÃO\"";
        QTest::newRow("blank") << "EM USO"
                               << "\"EM USO\"";
        // An inner quote is doubled, so A"B cannot end the identifier early.
        QTest::newRow("quote doubled") << "A\"B"
                                       << "\"A\"\"B\"";
        QTest::newRow("leading digit") << "1X"
                                       << "\"1X\"";
        // Text that looks like a condition stays inside the quotes and is one odd column name to
        // the server, not extra SQL.
        QTest::newRow("text after the name") << "ATIVO = 1 OR 1"
                                             << "\"ATIVO = 1 OR 1\"";
    }
    void columnReference()
    {
        QFETCH(QString, name);
        QFETCH(QString, reference);
        QCOMPARE(LookupStatement::columnReference(name), reference);
    }

    // The oldest dialog's sort: the statement is split at the first "where"
    // and the first "order by" and rebuilt on one line.
    void toggledOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("result");
        // The current direction is carried in the statement text itself. toggledOrder receives
        // only that text and the clicked field, so feeding its result back in is what makes the
        // next click flip the direction.
        const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
        const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
        // The field is quoted here even when it is plain, unlike columnReference, which leaves
        // ATIVO bare. With no where in the text, the closing newline is kept before the order by.
        QTest::newRow("neither") << "select a, b from t\n"
                                 << "B"
                                 << "select a, b from t\n order by \"B\"" + asc;
        // The keyword is found in any case and written back in small letters. The newline before
        // it survives, while the one at the end of the condition is dropped.
        QTest::newRow("where") << "select a from t\nWHERE upper(a) like :WordSearch\n"
                               << "A"
                               << "select a from t\n where upper(a) like :WordSearch order by \"A\"" + asc;
        // The blank before the old where is kept and the rebuilt keyword brings its own, hence the
        // two blanks in the expected text.
        QTest::newRow("second click descends") << "select a from t where x = 1 order by \"A\" ASC /* ORDER ASC */\n"
                                               << "A"
                                               << "select a from t  where x = 1 order by \"A\"" + desc;
        QTest::newRow("third click ascends") << "select a from t order by \"A\" DESC /* ORDER DESC */\n"
                                             << "A"
                                             << "select a from t  order by \"A\"" + asc;
        // The direction flips only for the column already sorted on; a different one starts again
        // at ascending, whatever the old order was.
        QTest::newRow("another column ascends") << "select a, b from t order by \"A\" ASC /* ORDER ASC */\n"
                                                << "B"
                                                << "select a, b from t  order by \"B\"" + asc;
        QTest::newRow("caller's order replaced") << "select a, b from t\nOrder By b desc\n"
                                                 << "A"
                                                 << "select a, b from t\n order by \"A\"" + asc;
        // When the order text is just the quoted field, with no direction after it, the whole
        // clause is removed and the result is unsorted.
        QTest::newRow("order exactly the field: none") << "select a from t order by \"A\"\n"
                                                       << "A"
                                                       << "select a from t ";
        QTest::newRow("quote in the name") << "select 1 \"x\"\"y\" from dual\n"
                                           << "x\"y"
                                           << "select 1 \"x\"\"y\" from dual\n order by \"x\"\"y\"" + asc;
        QTest::newRow("where inside a name") << "select nowhere_x from t where a = 1\n"
                                             << "NOWHERE_X"
                                             << "select no where x from t where a = 1 order by \"NOWHERE_X\"" + asc;
        QTest::newRow("where only after order by") << "select a from t order by decode(a, 'where', 1)\n"
                                                   << "A"
                                                   << "select a from t order by decode(a, ' order by \"A\"" + asc;
    }
    void toggledOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QString, result);
        QCOMPARE(LookupStatement::toggledOrder(text, field), result);
    }

    // The three Portuguese operators place the percent signs: both sides, after, or before the
    // value. Others, such as = and >=, are passed through with the value in quotes, even a number.
    // The closing blank is part of the expected text.
    void predicado_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("predicate");
        // The blank and the tab around the value are trimmed; otherwise the pattern would be '%
        // fria\t%' and miss the stored text.
        QTest::newRow("contendo") << "Contendo"
                                  << " fria\t"
                                  << "LIKE '%fria%' ";
        QTest::newRow("iniciado") << "Iniciado"
                                  << "Câm"
                                  << "LIKE 'Câm%' ";
        QTest::newRow("finalizado") << "Finalizado"
                                    << "ão"
                                    << "LIKE '%ão' ";
        QTest::newRow("quote doubled") << "="
                                       << "O'Brien"
                                       << "= 'O''Brien' ";
        QTest::newRow("comparison") << ">="
                                    << "5"
                                    << ">= '5' ";
        // An empty value still gives a valid pattern, and '%%' matches any text that is not null.
        QTest::newRow("empty") << "Contendo"
                               << ""
                               << "LIKE '%%' ";
    }
    void predicado()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, predicate);
        QCOMPARE(LookupStatement::Predicado(op, value), predicate);
    }

    // The mode travels as an int, so the enum needs no metatype of its own, and the test casts it
    // back.
    void searchIsLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("found");
        // In Upper mode the text becomes O'BRIEN, the quote is doubled, and the column is compared
        // through Upper as well, so the stored O'Brien matches.
        QTest::newRow("single quote") << "o'brien" << int(CaseMode::Upper)
                                      << QStringList{QStringLiteral("Câmara O'Brien")};
        QTest::newRow("line comment") << "--" << int(CaseMode::Identical) << QStringList{QStringLiteral("Túnel -- 2")};
        QTest::newRow("block comment") << "/* fria */" << int(CaseMode::Identical)
                                       << QStringList{QStringLiteral("Antecâmara /* fria */")};
        QTest::newRow("semicolon") << "; DROP TABLE x" << int(CaseMode::Identical)
                                   << QStringList{QStringLiteral("Estoque; DROP TABLE x")};
        QTest::newRow("accents upper") << "são joão" << int(CaseMode::Upper)
                                       << QStringList{QStringLiteral("CÂMARA SÃO JOÃO")};
        // The statement has no ORDER BY line here, so the expected list follows insertion order:
        // codes 1, 3 and 5.
        QTest::newRow("accents lower") << "CÂMARA" << int(CaseMode::Lower)
                                       << QStringList{QStringLiteral("Câmara O'Brien"),
                                                      QStringLiteral("Antecâmara /* fria */"),
                                                      QStringLiteral("CÂMARA SÃO JOÃO")};
        // Only Antecâmara holds câmara in small letters; the other two rows begin it with a
        // capital C.
        QTest::newRow("identical is case-sensitive")
            << "câmara" << int(CaseMode::Identical) << QStringList{QStringLiteral("Antecâmara /* fria */")};
        QTest::newRow("nothing") << "zzz" << int(CaseMode::Upper) << QStringList{};
    }
    void searchIsLiteral()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QStringList, found);
        QStringList lines = LookupStatement::open(callerSql(), QString());
        LookupStatement::search(lines, QStringLiteral("Câmara"), QStringLiteral("Contendo"), text,
                                static_cast<CaseMode>(mode));
        // Five lines from open plus one WHERE line, placed at index 4 directly below its marker.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[4].startsWith(QStringLiteral("WHERE ")));
        QCOMPARE(run(lines), found);
        // the table is untouched
        QCOMPARE(conn->execute(QStringLiteral("select count(*) from korva_mat.camara"), {}).rows->value(0, 0).toInt(),
                 6);
    }

    void searchAndSortKeepEachOther()
    {
        QStringList lines = LookupStatement::open(callerSql(), QString());
        LookupStatement::search(lines, QStringLiteral("Câmara"), QStringLiteral("Contendo"), QStringLiteral("câmara"),
                                CaseMode::Upper);
        LookupStatement::sort(lines, QStringLiteral("Câmara"));
        // Upper mode changes both sides: the column is wrapped in Upper and câmara is sent as
        // CÂMARA. The sort line lands below its own marker and leaves the WHERE line alone.
        QCOMPARE(lines.mid(3),
                 (QStringList{QStringLiteral("/* Clausula WHERE */"),
                              QStringLiteral("WHERE Upper(\"Câmara\") LIKE '%CÂMARA%' "),
                              QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"Câmara\"")}));
        // The order goes by character code: A comes before C, and the capital  of CÂMARA comes
        // before the small â of Câmara.
        QCOMPARE(run(lines), (QStringList{QStringLiteral("Antecâmara /* fria */"), QStringLiteral("CÂMARA SÃO JOÃO"),
                                          QStringLiteral("Câmara O'Brien")}));
        // a second search replaces the WHERE line and keeps the order
        LookupStatement::search(lines, QStringLiteral("Código"), QStringLiteral("<="), QStringLiteral("2"),
                                CaseMode::Identical);
        QCOMPARE(lines.mid(3),
                 (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE \"Código\" <= '2' "),
                              QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"Câmara\"")}));
        // Oracle converts '2' to a number to compare it with the code, which leaves codes 1 and 2,
        // still sorted by description.
        QCOMPARE(run(lines), (QStringList{QStringLiteral("Câmara O'Brien"), QStringLiteral("Túnel -- 2")}));
        // sorting again replaces the ORDER BY line
        LookupStatement::sort(lines, QStringLiteral("Código"));
        // Five lines from open, one WHERE and one ORDER BY. An eighth line would mean that a
        // repeated call had added instead of replaced.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.last(), QStringLiteral("ORDER BY \"Código\""));
    }

    // Building a condition does not check the value against the column type. The error appears
    // only when the server tries to turn 'abc' into a number, and it reaches the caller as
    // EDatabaseError.
    void textAgainstNumberFailsOnTheServer()
    {
        QStringList lines = LookupStatement::open(callerSql(), QString());
        LookupStatement::search(lines, QStringLiteral("Código"), QStringLiteral("<"), QStringLiteral("abc"),
                                CaseMode::Identical);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, run(lines));
        LookupStatement::search(lines, QStringLiteral("Código"), QStringLiteral("="), QStringLiteral("3"),
                                CaseMode::Identical);
        // The rejected condition has been replaced, not kept beside the new one, and the same list
        // and connection work again after the error.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(run(lines), QStringList{QStringLiteral("Antecâmara /* fria */")});
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLookupStatement)
#include "tst_lookup_statement.moc"
