/*
 * Gives the export tests a small table with awkward values and the means to read exported files
 * back. The fixture puts a retyping connection between the database alias and the server, so
 * queries opened through it report chosen columns as integer or date. Spreadsheets and PDFs are
 * read by external programs, which makes the check independent of the exporting code. Two scope
 * guards change the search path and the file size limit for the whole process and put the old
 * values back when they are destroyed.
 */
#include "ExportFixture.h"
#include "ReadBack.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

namespace korva::testing {

// Only the type in the column description changes; the values pass through as they came.
db::StatementResult RetypingConnection::execute(const QString &sql, const db::ParamValues &params)
{
    db::StatementResult r = m_inner.execute(sql, params);
    // A statement without a result set has no rows object.
    if (r.rows)
        for (db::ColumnInfo &c : r.rows->columns())
            if (auto it = m_types.find(c.name); it != m_types.end()) c.type = it->second;
    return r;
}

namespace {

// Row 1 has a text code with leading zeros and a text that looks like a date, row 2 has semicolons
// inside texts, row 3 is null except for ID, and row 4 has a line break in a text.
const char *const kRows[] = {
    "INSERT INTO EXPORTA_TESTE VALUES (1, 12, 25.5, TO_DATE('25/12/2023', 'DD/MM/YYYY'),"
    " TO_DATE('25/12/2023 10:30', 'DD/MM/YYYY HH24:MI'), 'Picanha Bovina', '007', '25/12/2023')",
    "INSERT INTO EXPORTA_TESTE VALUES (2, 3, 1234.125, TO_DATE('01/03/2024', 'DD/MM/YYYY'),"
    " TO_DATE('01/03/2024', 'DD/MM/YYYY'), 'Coxão; Mole', '123', 'x;y')",
    "INSERT INTO EXPORTA_TESTE (ID) VALUES (3)",
    "INSERT INTO EXPORTA_TESTE VALUES (4, 8, 0.5, TO_DATE('05/03/2024', 'DD/MM/YYYY'),"
    " TO_DATE('05/03/2024 23:59', 'DD/MM/YYYY HH24:MI'), 'Fígado\nBovino', 'A1', 'texto')",
};

// Prints each cell as type and value, so 12 becomes "int:12" and an empty cell "NoneType:None";
// dates also carry their number format after a bar.
const char *const kReader = R"PY(
import datetime, json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                cells.append("%s:%s|%s" % (type(v).__name__, v.isoformat(), c.number_format))
            else:
                cells.append("%s:%s" % (type(v).__name__, v))
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
    out.append({"name": ws.title, "rows": rows, "widths": widths})
print(json.dumps(out))
)PY";

} // namespace

ExportFixture::ExportFixture() : m_server(ServerSetup().named(alias()))
{
    // The alias reaches the server through the retyping layer.
    m_typed = std::make_unique<RetypingConnection>(
        *m_server.connection, std::map<QString, db::FieldType>{{QStringLiteral("QUANTIDADE"), db::FieldType::Integer},
                                                               {QStringLiteral("DATA_PRODUCAO"), db::FieldType::Date}});
    // The direct handle is released before the retyping one takes its place.
    m_server.database->detachHandle();
    m_server.database->adoptHandle(static_cast<db::Connection *>(m_typed.get()));
    db::Query q;
    q.setDatabaseName(alias());
    q.setSqlText(QStringLiteral("CREATE TABLE EXPORTA_TESTE (ID NUMBER, QUANTIDADE NUMBER, PESO NUMBER,"
                                " DATA_PRODUCAO DATE, DATA_EMBALAGEM DATE, PRODUTO VARCHAR2(60),"
                                " CODIGO_TEXTO VARCHAR2(10), DATA_TEXTO VARCHAR2(20))"));
    q.execSQL();
    for (const char *row : kRows) {
        q.setSqlText(QString::fromUtf8(row));
        q.execSQL();
    }
}

ExportFixture::~ExportFixture()
{
    // Lets go of the retyping connection before the members are destroyed.
    m_server.database->detachHandle();
}

std::unique_ptr<db::Query> ExportFixture::openQuery(const QString &sql)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(alias());
    q->setSqlText(sql.isEmpty() ? QStringLiteral("SELECT * FROM EXPORTA_TESTE ORDER BY ID") : sql);
    q->open();
    // A custom query may leave PESO out; where present, its label differs from the field name.
    if (db::Field *peso = q->findField(QStringLiteral("PESO"))) peso->setDisplayLabel(QStringLiteral("Peso Líquido"));
    return q;
}

QString python3()
{
    // The system interpreter is preferred, the search path comes second; the result is empty if
    // neither has one.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

QList<XlsxSheet> readXlsx(const QString &path)
{
    const QString out = runReader(python3(), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    // The script prints a JSON array, which starts with a bracket, so a leading "<" marks a failed
    // run.
    if (out.startsWith(QLatin1Char('<'))) {
        qWarning("openpyxl could not read %s: %s", qPrintable(path), qPrintable(out));
        return {};
    }
    QList<XlsxSheet> sheets;
    for (const QJsonValue &s : QJsonDocument::fromJson(out.toUtf8()).array()) {
        XlsxSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        for (const QJsonValue &row : s[QStringLiteral("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue &c : row.toArray()) cells << c.toString();
            sheet.rows << cells;
        }
        const QJsonObject widths = s[QStringLiteral("widths")].toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it) sheet.widths[it.key()] = it.value().toDouble();
        sheets << sheet;
    }
    return sheets;
}

QString pdfText(const QString &path)
{
    return runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QStringList filesIn(const QString &dir)
{
    // Hidden entries are included, so a leftover temporary file shows up as well.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

ScopedPath::ScopedPath(const QString &dir) : m_old(qgetenv("PATH"))
{
    // Replaces the path and does not extend it: only programs in dir can be found by name.
    qputenv("PATH", QFile::encodeName(dir));
}

ScopedPath::~ScopedPath()
{
    qputenv("PATH", m_old);
}

FileSizeLimit::FileSizeLimit(long bytes)
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    m_old = r.rlim_cur;
    // Past the limit a write fails with EFBIG instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again.
    r.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &r);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = static_cast<rlim_t>(m_old);
    setrlimit(RLIMIT_FSIZE, &r);
    // The old signal handling returns only after the limit is lifted.
    std::signal(SIGXFSZ, m_oldHandler);
}

bool withLibreOffice()
{
    return qEnvironmentVariable("KORVA_WITH_LIBREOFFICE") == u"1";
}

} // namespace korva::testing
