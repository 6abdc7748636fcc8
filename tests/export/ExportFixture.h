#pragma once
// What the export tests share: a small table on the embedded server, the
// readers that check the written files as a real reader sees them, and the
// environment changes some tests need.
#include "TestServer.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/FieldType.h"
#include "db/Query.h"
#include <QByteArray>
#include <QStringList>
#include <map>
#include <memory>

namespace korva::testing {

// A backend that hands the embedded server's rows over with some columns
// typed otherwise, as other drivers type them (32-bit integers, plain dates).
class RetypingConnection : public db::Connection {
public:
    RetypingConnection(db::Connection &inner, std::map<QString, db::FieldType> types)
        : m_inner(inner), m_types(std::move(types))
    {}
    db::StatementResult execute(const QString &sql, const db::ParamValues &params) override;
    QString description() const override { return m_inner.description(); }
    bool isOpen() const override { return m_inner.isOpen(); }

private:
    db::Connection &m_inner;
    std::map<QString, db::FieldType> m_types;
};

// EXPORTA_TESTE on an in-memory server under the alias "Data_Base", four rows:
//   ID QUANTIDADE PESO     DATA_PRODUCAO DATA_EMBALAGEM   PRODUTO            CODIGO_TEXTO DATA_TEXTO
//   1  12         25.5     25/12/2023    25/12/2023 10:30 Picanha Bovina     007          25/12/2023
//   2  3          1234.125 01/03/2024    01/03/2024 00:00 Coxão; Mole        123          x;y
//   3  (every column but ID null)
//   4  8          0.5      05/03/2024    05/03/2024 23:59 Fígado<LF>Bovino   A1           texto
// QUANTIDADE comes as a 32-bit integer field and DATA_PRODUCAO as a date field.
class ExportFixture {
public:
    ExportFixture();
    ~ExportFixture();

    static QString alias() { return QStringLiteral("Data_Base"); }
    // The table ordered by ID, open; PESO labelled "Peso Líquido".
    std::unique_ptr<db::Query> openQuery(const QString &sql = QString());

private:
    TestServer m_server;
    std::unique_ptr<RetypingConnection> m_typed;
};

// The system's Python 3, whose Debian packages (openpyxl, uno) the tests use.
QString python3();

// An xlsx file as openpyxl reads it: per sheet its name and its rows, each
// cell "type:value" (str, int, float, datetime, NoneType), a date cell
// followed by "|" and its number format. Empty list when it cannot be read.
struct XlsxSheet {
    QString name;
    QList<QStringList> rows;
    std::map<QString, double> widths; // column letter -> width in characters
};
QList<XlsxSheet> readXlsx(const QString &path);

// The text poppler reads from a PDF file.
QString pdfText(const QString &path);

// The files of a folder (hidden ones too), sorted.
QStringList filesIn(const QString &dir);

// PATH holds only the given folder while the object lives.
class ScopedPath {
public:
    explicit ScopedPath(const QString &dir);
    ~ScopedPath();

private:
    QByteArray m_old;
};

// Files this process writes cannot grow beyond the given size while the
// object lives; writing past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();

private:
    unsigned long long m_old;
    void (*m_oldHandler)(int);
};

// True when the tests that need LibreOffice are asked for (KORVA_WITH_LIBREOFFICE=1).
bool withLibreOffice();

} // namespace korva::testing
