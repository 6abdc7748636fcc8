// Core types: tagged value kinds, dates as day numbers, number and date text.
#include "core/Convert.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Variant.h"
#include <QSet>
#include <QTest>

using namespace korva;

// Makes Variant known to Qt's meta-type system, through which the test data tables store their
// cells; variantTypeCodes_data has a column of this type and QFETCH reads it back.
Q_DECLARE_METATYPE(korva::Variant)

class TestCore : public QObject {
    Q_OBJECT
private:
    // Passed explicitly to the conversions below, so their expected texts (decimal comma, day
    // before month) do not depend on the global settings.
    FormatSettings br = FormatSettings::brazilian();

private slots:
    void formatSettingsFromEnvironment();
    void variantTypeCodes_data();
    void variantTypeCodes();
    void dateTimeDayNumbers_data();
    void dateTimeDayNumbers();
    void dateTimeRoundTrip();
    void floatToStr_data();
    void floatToStr();
    void strToFloat_data();
    void strToFloat();
    void formatFloat_data();
    void formatFloat();
    void zeroPadded_data();
    void zeroPadded();
    void formatDateTime_data();
    void formatDateTime();
    void strToDateTime_data();
    void strToDateTime();
    void dateTimeToStr();
    void midnightSkippedByDaylightSaving();
    void variantConversions();
};

void TestCore::formatSettingsFromEnvironment()
{
    // The test runner sets KORVA_LOCALE=pt_BR; the global settings follow it.
    if (qgetenv("KORVA_LOCALE") != "pt_BR") QSKIP("runs under the test runner's locale");
    // A skip returns from the test function, so the checks from here on run only when the variable
    // holds exactly pt_BR.
    const FormatSettings &g = FormatSettings::global();
    QCOMPARE(g.decimalSeparator, QLatin1Char(','));
    QCOMPARE(g.thousandSeparator, QLatin1Char('.'));
    QCOMPARE(g.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

// The codes are written as plain numbers instead of being taken from VarType, so a renumbered enum
// fails here.
void TestCore::variantTypeCodes_data()
{
    QTest::addColumn<Variant>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("accepted"); // one of the kinds the value-list routines take
    QTest::newRow("smallint") << Variant::fromSmallInt(-7) << 2 << true;
    QTest::newRow("integer") << Variant::fromInt(70000) << 3 << true;
    QTest::newRow("single") << Variant::fromSingle(1.5f) << 4 << true;
    QTest::newRow("double") << Variant::fromDouble(1.5) << 5 << true;
    QTest::newRow("currency") << Variant::fromCurrency(2.25) << 6 << true;
    QTest::newRow("date") << Variant::fromDateTime(DateTime(45000.5)) << 7 << true;
    QTest::newRow("byte") << Variant::fromByte(0) << 17 << true;
    QTest::newRow("narrow string") << Variant::fromAnsiString("abc") << 256 << true;
    QTest::newRow("wide string") << Variant::fromString(QStringLiteral("São")) << 258 << true;
    QTest::newRow("empty") << Variant() << 0 << false;
    QTest::newRow("null") << Variant::null() << 1 << false;
    QTest::newRow("olestr") << Variant::fromOleStr("x") << 8 << false;
    QTest::newRow("boolean") << Variant::fromBool(true) << 11 << false;
    QTest::newRow("shortint") << Variant::fromShortInt(-1) << 16 << false;
    QTest::newRow("word") << Variant::fromWord(65535) << 18 << false;
    // 4000000000 exceeds the signed 32-bit maximum of 2147483647, so this value needs the unsigned
    // kind; 65535 above does the same for 16 bits.
    QTest::newRow("longword") << Variant::fromLongWord(4000000000u) << 19 << false;
    QTest::newRow("int64") << Variant::fromInt64(-5) << 20 << false;
    QTest::newRow("uint64") << Variant::fromUInt64(5) << 21 << false;
}

void TestCore::variantTypeCodes()
{
    QFETCH(Variant, value);
    QFETCH(int, code);
    QFETCH(bool, accepted);
    QCOMPARE(value.typeCode(), code);
    // Built once and shared by the rows. Comparing membership with the row's flag checks both
    // directions: a listed kind must be accepted and an unlisted one, such as Boolean or Int64,
    // must not.
    static const QSet<VarType> acceptedTypes{VarType::SmallInt, VarType::Integer,  VarType::Single,
                                             VarType::Double,   VarType::Currency, VarType::Date,
                                             VarType::Byte,     VarType::String,   VarType::UString};
    QCOMPARE(acceptedTypes.contains(value.type()), accepted);
    // A copy keeps its kind.
    const Variant copy = value;
    QCOMPARE(copy.typeCode(), code);
}

void TestCore::dateTimeDayNumbers_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("days");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("next noon") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
    QTest::newRow("quarter") << QDateTime(QDate(1900, 1, 1), QTime(6, 0)) << 2.25;
    // Before the epoch the time fraction still counts away from zero. 29 December is day -1 and
    // 06:00 is a quarter, giving -1.25; adding the quarter to the signed day would give -0.75.
    QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    // 5 March 2024 is 45356 whole days after the epoch, and 18:00 is three quarters of a day.
    QTest::newRow("2024") << QDateTime(QDate(2024, 3, 5), QTime(18, 0)) << 45356.75;
}

void TestCore::dateTimeDayNumbers()
{
    QFETCH(QDateTime, when);
    QFETCH(double, days);
    // QCOMPARE on doubles allows a relative error of about 1 in 10^12, which at day 45356 is a few
    // milliseconds.
    QCOMPARE(DateTime::fromQDateTime(when).days(), days);
    const DateTime dt(days);
    QCOMPARE(dt.date(), when.date());
    QCOMPARE(dt.time(), when.time());
    QCOMPARE(dt.toQDateTime(), when);
    // For -1.25 the date part must be -1, 29 December. Rounding down instead of cutting toward
    // zero would give -2, a day too early.
    QCOMPARE(dt.dateOnly(), DateTime::fromQDate(when.date()));
}

void TestCore::dateTimeRoundTrip()
{
    // Seconds survive the trip through the day fraction.
    const DateTime dt = DateTime::fromDateTime(2024, 2, 29, 23, 59, 59);
    // 23:59:59 is 86399/86400 of a day, which a double cannot hold exactly, so the way back has to
    // round; cutting off could lose a second.
    QCOMPARE(dt.toQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    QCOMPARE(DateTime::fromDate(1899, 12, 30).days(), 0.0);
    // One second is about 0.0000116 of a day, and the ordering must still see it.
    QVERIFY(DateTime::fromDate(2024, 1, 1) < DateTime::fromDateTime(2024, 1, 1, 0, 0, 1));
}

void TestCore::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("half") << 12.5 << "12,5";
    QTest::newRow("below one") << 0.5 << "0,5";
    QTest::newRow("negative") << -3.0 << "-3";
    QTest::newRow("1e14 without exponent") << 1e14 << "100000000000000";
    // The sum is stored as 0.30000000000000004; limiting the text to 15 significant digits removes
    // the tail.
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0,3";
    // The value has 16 digits, so the last one is rounded away: 345.6 at the end becomes 346.
    QTest::newRow("15 significant digits") << 123456789012345.6 << "123456789012346";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("small") << 0.000125 << "0,000125";
}

void TestCore::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The korva:: prefix is required in these tests, because the test method of the same name
    // hides the free function inside the class.
    QCOMPARE(korva::floatToStr(value, br), text);
    // Read back under the same settings.
    QCOMPARE(korva::strToFloat(text, br), korva::strToFloat(korva::floatToStr(value, br), br));
}

// In the rows marked false the value column is only a filler; strToFloat never compares it.
void TestCore::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "12,5" << true << 12.5;
    QTest::newRow("blanks and sign") << "  -3 " << true << -3.0;
    QTest::newRow("exponent") << "1,5E3" << true << 1500.0;
    QTest::newRow("point is no separator here") << "12.5" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone sign") << "-" << false << 0.0;
    QTest::newRow("open exponent") << "1e" << false << 0.0;
    QTest::newRow("double sign") << "--1" << false << 0.0;
    QTest::newRow("inner blank") << "1 2" << false << 0.0;
    // Grouping is for output only: formatFloat writes 1.234,500 but strToFloat refuses the same
    // dot on input.
    QTest::newRow("thousands separator") << "1.234,5" << false << 0.0;
}

void TestCore::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    if (ok) {
        QCOMPARE(korva::strToFloat(text, br), value);
    } else {
        // Both entry points must agree on bad text: the try form reports failure through its
        // result, the plain form throws.
        QVERIFY(!korva::tryStrToFloat(text, br));
        QVERIFY_THROWS_EXCEPTION(EConvertError, korva::strToFloat(text, br));
    }
}

void TestCore::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Sections are split by semicolons: the first for positive values, the second for negative
    // ones, an optional third for zero. The minus in the second is literal text placed before the
    // magnitude, so -1 gives one sign, not two.
    const QString money = QStringLiteral("#,0.000;-#,0.000");
    QTest::newRow("thousands and decimals") << money << 1234.5 << "1.234,500";
    QTest::newRow("negative section") << money << -1.0 << "-1,000";
    QTest::newRow("millions") << money << -1234567.8916 << "-1.234.567,892";
    QTest::newRow("zero") << money << 0.0 << "0,000";
    QTest::newRow("integer rounds") << "0;-0" << 3.4 << "3";
    QTest::newRow("integer negative") << "0;-0" << -3.6 << "-4";
    // The value is rounded before its sign counts: -0.4 becomes 0 and must not show as -0.
    QTest::newRow("negative rounding to zero") << "0;-0" << -0.4 << "0";
    QTest::newRow("tie rounds away from zero") << "0" << 2.5 << "3";
    QTest::newRow("negative tie") << "0;-0" << -2.5 << "-3";
    // 1.005 is stored slightly below the tie, so rounding the binary value would give 1,00. The
    // expected 1,01 requires rounding on the decimal digits.
    QTest::newRow("decimal tie not exact in binary") << "0.00" << 1.005 << "1,01";
    // Rounding adds a digit, 999.996 to 1000.00, so the thousands separator can only be placed
    // after the carry.
    QTest::newRow("carry into a new digit") << "#,0.00" << 999.996 << "1.000,00";
    QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
    QTest::newRow("optional decimals whole") << "0.##" << 2.0 << "2";
    QTest::newRow("zero section") << "0.0;-0.0;\"zero\"" << 0.0 << "zero";
    // -0.01 rounds to 0.0 at one decimal, and the rounded value selects the third section.
    QTest::newRow("negative rounding into the zero section") << "0.0;-0.0;\"zero\"" << -0.01 << "zero";
    // An empty third section counts as absent, so zero falls back to the first section.
    QTest::newRow("empty zero section") << "0.0;-0.0;" << 0.0 << "0,0";
    QTest::newRow("literal suffix") << "0.0' kg'" << 12.25 << "12,3 kg";
    // With one section there is no literal minus to use, so the sign is put in front
    // automatically.
    QTest::newRow("single section negative") << "#,##0.00" << -1234.5 << "-1.234,50";
}

void TestCore::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(korva::formatFloat(pattern, value, br), text);
}

void TestCore::zeroPadded_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    // The pairs include the edges: 123 in width 2 must not be cut, and -5 in width 3 puts the zero
    // after the sign, -05.
    for (const auto &[n, width] : {std::pair{0, 2}, {7, 2}, {59, 2}, {5, 4}, {2026, 4}, {123, 2}, {0, 1}, {-5, 3}})
        QTest::addRow("%d in %d", n, width) << n << width;
}

// The same text as QString::arg with a zero fill.
void TestCore::zeroPadded()
{
    QFETCH(int, n);
    QFETCH(int, width);
    // QString::arg serves as the reference, so no expected text has to be kept in the data table.
    QCOMPARE(korva::zeroPadded(n, width), QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
}

void TestCore::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << "dd/mm/yyyy"
                          << "05/03/2024";
    // The same token has two meanings: mm is the month, 03, until an hour token precedes it, and
    // then the minutes, 07.
    QTest::newRow("mm after hour is minutes") << "dd/mm hh:mm"
                                              << "05/03 14:07";
    QTest::newRow("nn minutes") << "hh:nn:ss"
                                << "14:07:09";
    QTest::newRow("short tokens") << "d/m/yy"
                                  << "5/3/24";
    // Without the quotes the d in the literal would be read as a day token.
    QTest::newRow("quoted literal") << "dd 'de' mmmm"
                                    << "05 de março";
}

void TestCore::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    // The month (3) and the minute (7) differ, so a mix-up of mm shows, and the single digits make
    // missing zero padding visible.
    const DateTime dt = DateTime::fromDateTime(2024, 3, 5, 14, 7, 9);
    QCOMPARE(korva::formatDateTime(pattern, dt, br), text);
}

void TestCore::strToDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("date") << "05/03/2024" << true << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("date and minutes") << "05/03/2024 14:07" << true << QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    QTest::newRow("date and seconds") << "5/3/2024 14:07:09" << true << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // A two-digit year is placed in the current century: 24 becomes 2024.
    QTest::newRow("two-digit year") << "05/03/24" << true << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QTest::newRow("no such day") << "31/02/2024" << false << QDateTime();
    QTest::newRow("iso order") << "2024-03-05" << false << QDateTime();
    QTest::newRow("bad hour") << "05/03/2024 25:00" << false << QDateTime();
    QTest::newRow("text") << "ontem" << false << QDateTime();
    QTest::newRow("empty") << "" << false << QDateTime();
}

void TestCore::strToDateTime()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QDateTime, value);
    if (ok) {
        QCOMPARE(korva::strToDateTime(text, br).toQDateTime(), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, korva::strToDateTime(text, br));
    }
}

void TestCore::dateTimeToStr()
{
    // A value at midnight is written without its time; any other time is written with seconds.
    QCOMPARE(korva::dateTimeToStr(DateTime::fromDate(2024, 3, 5), br), QStringLiteral("05/03/2024"));
    QCOMPARE(korva::dateTimeToStr(DateTime::fromDateTime(2024, 3, 5, 14, 7, 9), br),
             QStringLiteral("05/03/2024 14:07:09"));
}

void TestCore::midnightSkippedByDaylightSaving()
{
    // In São Paulo (the test runner's zone) 04/11/2018 began at 01:00 local
    // time; a day number is no local instant and must keep its midnight.
    const DateTime day = DateTime::fromDate(2018, 11, 4);
    // Half an hour is 1/48 of a day. Going through a local date-time would shift 00:30, which did
    // not exist that day.
    QCOMPARE(DateTime::fromDateTime(2018, 11, 4, 0, 30, 0).days(), day.days() + 1.0 / 48);
    QCOMPARE(korva::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), day, br), QStringLiteral("04/11/2018 00:00"));
    QCOMPARE(korva::dateTimeToStr(day, br), QStringLiteral("04/11/2018"));
    // Parsing must avoid the local zone as well, or the typed 00:30 would come back as another
    // time.
    QCOMPARE(korva::strToDateTime(QStringLiteral("04/11/2018 00:30"), br).days(), day.days() + 1.0 / 48);
}

void TestCore::variantConversions()
{
    QCOMPARE(Variant::fromDouble(12.5).toString(&br), QStringLiteral("12,5"));
    QCOMPARE(Variant::fromString("12,5").toDouble(&br), 12.5);
    QVERIFY_THROWS_EXCEPTION(EConvertError, Variant::fromString("x").toDouble(&br));
    QCOMPARE(Variant::fromString("05/03/2024").toDateTime(&br), DateTime::fromDate(2024, 3, 5));
    // A null converts to empty text instead of raising an error.
    QCOMPARE(Variant::null().toString(&br), QString());
    // This differs from formatFloat, which turns the same 2.5 into 3.
    QCOMPARE(Variant::fromDouble(2.5).toInt(), 2); // rounds half to even
    QCOMPARE(Variant::fromDouble(3.5).toInt(), 4);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
