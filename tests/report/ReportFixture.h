#pragma once
#include "PgCluster.h"
#include "core/DateTime.h"
#include "core/Variant.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Query.h"
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <memory>
#include <optional>

namespace korva::testing {

// The report's filter values, bound the way the report form binds them. The
// defaults are the neutral values ("all"); an unset date binds null.
struct ReportFilters {
    double codigo_empresa = 0;
    double id_pallet = 0;
    double codigo_camara = 0;
    double id_tabela_pcp = 0;
    QString codigo_produto = QStringLiteral("0");
    QString numero_caixa = QStringLiteral("0");
    double id_endereco_almoxarifado = 0;
    std::optional<DateTime> data_producao_ini, data_producao_fim;
    std::optional<DateTime> data_alocacao_ini, data_alocacao_fim;
    QString data_producao = QStringLiteral("N");
    QString data_etiqueta = QStringLiteral("N");
    QString data_alocacao = QStringLiteral("N");
    double valida_palletizacao = 0;
    QString data_abate = QStringLiteral("N");
    std::optional<DateTime> data_abate_ini, data_abate_fim;
    double codigo_pais = 0;
    QString cabecalho_mix = QStringLiteral("0 - <Todos>");
    // Products of the mix for value list 4; empty: the single value 0.
    QList<double> mix;

    // "Data" ticked with "Produção" (or "Embalagem" when byLabel) over the days given.
    ReportFilters &producao(DateTime ini, DateTime fim, bool byLabel = false);
};

DateTime day(int d, int m, int y = 2026);
DateTime at(int d, int m, int hh, int mi, int y = 2026);

// A small plant reachable through the alias "Data_Base": on the embedded server
// in memory, or, when the test runs with KORVA_TEST_BACKEND=postgresql (its
// NAME_pg entry), on a database of a throwaway cluster that the test process
// shares, emptied and filled again for each fixture:
//   companies 1 "Frigorífico Korva Ltda", 7 "Carnes São João" (with a logo),
//   3 (not permitted to the session); warehouses 1 (company 1), 2 (company 7),
//   4 (no company); chambers 12 and 13; addresses 1 and 5 in chamber 12 and 2
//   (search code 5) in chamber 13; products 1001, 1002 (palletising line) and
//   2001; mix 7 = {1001, 1002}, mix 8 = {2001}, mix 5 empty; orders 50 and 51; sales orders 500 (to country
//   249) and 501 (to 105); country 23 is no order's destination.
//   Pallets 99 and 100 share address 1 of chamber 12, 123 (address 2) has no
//   boxes, 17 has neither chamber nor address.
//   Boxes on pallets: 000101, 000108 and 000102 on 99, 000103 on 100, 000107 on
//   17, plus shipped 000104, cancelled 000105 and 000106 whose order item has no
//   product. Boxes without pallet: 000201 (printed 02/03 only), 000202 (made
//   06/03, labelled 05/03 23:59), 000203 (warehouse without company), 000204
//   (shipped) and 000205 (made 05/03 at noon).
class ReportFixture {
public:
    ReportFixture();
    ~ReportFixture();
    ReportFixture(const ReportFixture &) = delete;
    ReportFixture &operator=(const ReportFixture &) = delete;

    static const char *alias() { return "Data_Base"; }
    static bool isPostgres();
    // Why a fixture cannot be made on this machine (PostgreSQL not installed
    // outside CI); empty when it can.
    static QString unavailable();

    db::Connection &connection() { return *m_connection; }
    db::Database &database() { return *m_database; }

    // Runs one statement on the server as written.
    void exec(const QString &sql);
    // Stores a picture as the company's logo (bound, as the server keeps it).
    void storeLogo(int company, const QByteArray &picture);
    // A server setting (role_password, clock_offset_seconds) of the database.
    void setServerSetting(const QString &key, const QString &value);

    // Value list 4 as the report form fills it: emptied, then one row per
    // product, or the single value 0 when there are none.
    void setProductList(const QList<double> &products);

    // Opens one of the report texts with the filters bound (list 4 filled first).
    std::unique_ptr<db::Query> openReport(const QStringList &text, const ReportFilters &filters);

    // A single value computed by the server: "SELECT <expr> v FROM dual".
    Variant scalar(const QString &expression, const std::vector<std::pair<QString, Variant>> &params = {});

private:
    QString m_url; // the PostgreSQL database; empty on the embedded server
    std::unique_ptr<db::Connection> m_connection;
    std::unique_ptr<db::Database> m_database; // destroyed first: it only lets the connection go
};

// For initTestCase() or init(): skips where the backend asked for is missing.
#define KORVA_REQUIRE_REPORT_BACKEND()                                                                                 \
    do {                                                                                                               \
        const QString why = korva::testing::ReportFixture::unavailable();                                              \
        if (!why.isEmpty()) QSKIP(qPrintable(why));                                                                    \
    } while (false)

// The column's values over all rows, as text; null reads "-".
QStringList columnValues(db::Query &q, const QString &column);
// Moves to the first row whose column holds the text; false when there is none.
bool locate(db::Query &q, const QString &column, const QString &value);

} // namespace korva::testing

Q_DECLARE_METATYPE(korva::testing::ReportFilters)
