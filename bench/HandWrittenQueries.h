#pragma once
#include "core/DateTime.h"
#include "db/Connection.h"
#include "db/RowSet.h"
#include <QString>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The two report queries written by hand for SQLite, on the embedded server's
// storage (tables "schema__table", dates as 9-byte tagged blobs, value list 4 in
// the connection's temporary table). They give the same rows as the Oracle texts
// and serve as the yardstick for the translated ones (bench_report) and as the
// expected answers of the translation (tst_report_translation).
namespace korva::bench {

extern const char *const kHandAnalytic;
extern const char *const kHandSynthetic;

// The report form's filters. The defaults are the neutral values ("all").
struct ReportFilters {
    enum class Dates { None, Producao, Etiqueta }; // "Data" with "Produção" or "Embalagem"
    double codigoEmpresa = 0, idPallet = 0, codigoCamara = 0, idTabelaPcp = 0, endereco = 0, codigoPais = 0;
    bool validaPalletizacao = false;
    QString codigoProduto = QStringLiteral("0"), numeroCaixa = QStringLiteral("0");
    Dates data = Dates::None;
    DateTime producaoIni, producaoFim; // plain dates
    std::optional<std::pair<DateTime, DateTime>> alocacao, abate;
    QString cabecalhoMix = QStringLiteral("0 - <Todos>");
};

// The parameters of the Oracle report texts, bound as the report form binds them.
db::ParamValues oracleParams(const ReportFilters &f);

// A hand-written text prepared on the server's SQLite handle.
class HandWrittenQuery {
public:
    HandWrittenQuery(sqlite3 *db, const char *sql);
    ~HandWrittenQuery();
    HandWrittenQuery(const HandWrittenQuery &) = delete;
    HandWrittenQuery &operator=(const HandWrittenQuery &) = delete;

    // The rows for the filters, held the way the server hands a result over.
    std::unique_ptr<db::RowSet> run(const ReportFilters &f, const QString &user);

private:
    void bindInt(const char *name, double v);
    void bindText(const char *name, const QString &v);
    void bindDate(const char *name, double days);

    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

// The same rows with the same values (numbers to 1e-9, dates exactly, a number
// and its text alike); otherwise false, and *why says where they part.
bool sameRows(const db::RowSet &a, const db::RowSet &b, QString *why);
// The same rows, those the ORDER BY leaves tied maybe in another order (an
// engine may give ties in any order); *why notes when the order differs.
bool sameRowsAnyTieOrder(const db::RowSet &a, const db::RowSet &b, QString *why);

} // namespace korva::bench
