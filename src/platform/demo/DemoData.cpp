/*
 * Fills a set of related tables with invented meat-plant data, from companies and cold chambers
 * down to single boxes. The master data comes from the constant tables, while orders, pallets and
 * boxes are drawn from one seeded generator, so the box count and seed together determine a run.
 * The steps of Seeder hand their results on through member lists, which makes their order matter.
 * Some rows are made special on purpose, with missing values, shared addresses or empty pallets.
 * The entry points at the end all go through DemoData::generate and differ in where the tables are
 * filled.
 */
#include "demo/DemoData.h"
#include "core/DateTime.h"
#include "sqlite/SqliteRows.h"
#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace korva::oracle {

namespace {

using Rows = TableRows::Table;

// splitmix64: small, fast and the same on every platform.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        // The state only advances by a fixed odd step, wrapping modulo 2^64, and the mixing works
        // on a copy. It therefore passes through every 64-bit value before repeating, whatever the
        // seed.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<quint64>(hi - lo + 1)); }
    // True with the given probability in percent.
    bool percent(int p) { return range(0, 99) < p; }
    // The list must not be empty: range(0, -1) would divide by zero.
    template <typename T>
    const T &pick(const std::vector<T> &v)
    {
        return v[static_cast<size_t>(range(0, static_cast<int>(v.size()) - 1))];
    }

private:
    quint64 m_state;
};

double day(int y, int m, int d)
{
    // A whole number of days, so callers add days as integers and times of day as fractions, such
    // as 0.5 for noon.
    return DateTime::fromDate(y, m, d).days();
}

// Binds a date (days since 30/12/1899), or NULL.
void bindDate(Rows &st, int i, std::optional<double> days)
{
    // Column positions count from 1, in the order of the names given to table().
    if (days) st.bindDate(i, *days);
    else st.bindNull(i);
}

void bindOpt(Rows &st, int i, const std::optional<qint64> &v)
{
    if (v.has_value()) st.bind(i, v.value_or(0));
    else st.bindNull(i);
}

// A small logo: a coloured band with a disc and a bar, saved as a BMP picture.
QByteArray makeLogo(QRgb background, QRgb accent)
{
    QImage img(96, 48, QImage::Format_RGB32);
    img.fill(background);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const int dx = x - 24, dy = y - 24;
            // The disc has radius 18 around (24, 24) and the bar is 40 by 8 pixels. Neither
            // touches the edge, so the black frame of the last branch stays whole.
            if (dx * dx + dy * dy <= 18 * 18) img.setPixel(x, y, accent);
            else if (x >= 50 && x < 90 && y >= 20 && y < 28) img.setPixel(x, y, accent);
            else if (x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1)
                img.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which Qt could choose one.
    img.save(&buffer, "BMP");
    return bytes;
}

// The number in sif ends up in box rows and traceability codes through sifOf, and permitted
// decides whether the company also gets a row in korva__empresas_permitidas.
struct Company {
    int code;
    const char *name;
    const char *fantasia;
    const char *cnpj;
    const char *city;
    const char *uf;
    int sif;
    bool permitted;
};
// Codes jump from 3 to 7, so a code must be searched for and not used as an index. The texts here
// are read with fromUtf8, which requires this source to stay UTF-8 encoded.
const std::array<Company, 4> kCompanies{{
    {1, "Frigorífico Korva S.A.", "Korva", "82.614.335/0001-07", "Chapecó", "SC", 1234, true},
    {2, "Alimentos Serra Gaúcha Ltda", "Serra Gaúcha", "04.118.902/0001-55", "Caxias do Sul", "RS", 3456, true},
    {3, "Distribuidora de Carnes Paraná Ltda", "Carnes Paraná", "11.207.448/0001-90", "Maringá", "PR", 789, false},
    {7, "Carnes São João", "São João", "27.553.016/0001-31", "São João da Boa Vista", "SP", 4021, true},
}};

int sifOf(int company)
{
    for (const auto &c : kCompanies)
        if (c.code == company) return c.sif;
    // A fallback for codes outside the table. The companies passed in come from kProductionLines
    // or are 1, and all of these are found above.
    return 1234;
}

// The company refers to kCompanies by code; a 0 is written as NULL by warehouses().
struct Warehouse {
    int code;
    const char *name;
    int company;
}; // company 0: none
const std::array<Warehouse, 5> kWarehouses{{
    {1, "Almoxarifado Central Chapecó", 1},
    {2, "Almoxarifado Carnes São João", 7},
    {3, "Depósito Serra Gaúcha", 2},
    {4, "Armazém Terceirizado Logística Fria", 0},
    {5, "Depósito Maringá", 3},
}};

// Pallets and addresses refer to a chamber by id, while code only appears in its own row and in
// the search codes of its addresses. A chamber with stock false gets two addresses but no pallets.
struct Chamber {
    int id;
    int code;
    const char *name;
    int company;
    double temperature;
    int warehouse;
    bool stock;
};
const std::array<Chamber, 7> kChambers{{
    {101, 1, "Câmara Fria 01 - Congelados", 1, -18.0, 1, true},
    {102, 2, "Câmara Fria 02 - Resfriados", 1, 0.5, 1, true},
    {103, 3, "Câmara 03 - Túnel de Congelamento", 7, -30.0, 2, true},
    {104, 4, "Câmara 04 - Miúdos e Subprodutos", 7, -12.0, 2, true},
    {112, 12, "Câmara 12 - Expedição", 2, 2.0, 3, true},
    {115, 15, "Câmara 15 - Estocagem Terceirizada", 0, -20.0, 4, true},
    {120, 20, "Câmara 20 - Manutenção", 3, 5.0, 5, false},
}};

// Here 0 is a real value that must reach the table, so NULL needs the separate marker -1.
struct Line {
    int seq;
    const char *name;
    int valida;
}; // valida -1: NULL
const std::array<Line, 5> kLines{{
    {1, "Bovinos Resfriados", 1},
    {2, "Bovinos Congelados", 1},
    {3, "Suínos", 0},
    {4, "Miúdos", -1},
    {5, "Aves", 0},
}};

struct Product {
    int seq;
    const char *code;
    const char *name;
    int line;
}; // line 0: none
// The sequence numbers must run from 1 without gaps, because productionOrders() and boxes()
// compute a product number from the size of this array instead of looking it up.
const std::array<Product, 19> kProducts{{
    {1, "1001", "Picanha Bovina Resfriada", 1},
    {2, "1002", "Contrafilé Bovino Resfriado", 1},
    {3, "1003", "Fraldinha Bovina Resfriada", 1},
    {4, "1004", "Alcatra Bovina Congelada", 2},
    {5, "1005", "Costela Bovina Congelada", 2},
    {6, "1006", "Acém Bovino Congelado", 2},
    {7, "1007", "Filé Mignon Bovino Resfriado", 1},
    {8, "1008", "Maminha Bovina Resfriada", 1},
    {9, "1009", "Coxão Mole Bovino Congelado", 2},
    {10, "1010", "Músculo Bovino Congelado", 2},
    {11, "2011", "Lombo Suíno Congelado", 3},
    {12, "2012", "Pernil Suíno com Osso Congelado", 3},
    {13, "2013", "Barriga Suína Congelada", 3},
    {14, "3014", "Fígado Bovino Congelado", 4},
    {15, "3015", "Língua Bovina Congelada", 4},
    {16, "3016", "Coração Bovino Congelado", 4},
    {17, "4017", "Peito de Frango sem Osso Congelado", 5},
    {18, "4018", "Coxa e Sobrecoxa de Frango Congelada", 5},
    {19, "5019", "Cupim Bovino Resfriado", 0},
}};

struct Mix {
    int id;
    const char *name;
    std::vector<int> products;
};
// Mix 5 has no products, so it gets a header row in korva_ven__produto_mix and no item rows.
const std::vector<Mix> &mixes()
{
    static const std::vector<Mix> m{
        {1, "Cortes Nobres Bovinos", {1, 2, 7, 8}}, {2, "Miúdos para Exportação", {14, 15, 16}},
        {3, "Aves Congeladas", {17, 18}},           {5, "Promoção de Verão (sem itens)", {}},
        {7, "Suínos Exportação Ásia", {11, 12}},
    };
    return m;
}

// Only countries marked as destination are offered to sales orders; the others exist just as rows
// of the country table.
struct Country {
    int id;
    int code;
    const char *name;
    const char *sigla;
    bool destination;
};
const std::array<Country, 12> kCountries{{
    {1, 1058, "Brasil", "BR", true},
    {2, 3999, "Japão", "JP", true},
    {3, 230, "Alemanha", "DE", true},
    {4, 2445, "Emirados Árabes Unidos", "AE", true},
    {5, 1600, "China", "CN", true},
    {6, 6769, "Rússia", "RU", true},
    {7, 531, "Arábia Saudita", "SA", true},
    {8, 1589, "Chile", "CL", true},
    {9, 3514, "Hong Kong", "HK", true},
    {10, 2402, "Egito", "EG", true},
    {11, 728, "Áustria", "AT", false},
    {12, 1902, "Coreia do Sul", "KR", false},
}};

const std::array<const char *, 10> kCustomers{{
    "Nippon Meat Trading Co.",
    "Al Mansour Foods LLC",
    "Hamburger Fleischhandel GmbH",
    "Supermercados Irmãos Müller",
    "Shanghai Cold Chain Ltd.",
    "Distribuidora Pão de Açúcar",
    "Açougue Boi de Ouro",
    "Cairo Halal Meats",
    "Santiago Carnes SpA",
    "Kowloon Frozen Foods",
}};

struct ProductionLine {
    int id;
    const char *name;
    int company;
};
// The company given here becomes the company of each production order drawn on the line, and
// through it that of the order's items and boxes.
const std::array<ProductionLine, 5> kProductionLines{{
    {1, "Linha 01 - Desossa Bovinos", 1},
    {2, "Linha 02 - Cortes Especiais", 1},
    {3, "Linha 03 - Miúdos", 7},
    {4, "Linha 04 - Suínos", 7},
    {5, "Linha 05 - Aves", 2},
}};

const std::array<const char *, 6> kMarkets{{
    "Exportação Japão",
    "Mercado Interno",
    "Exportação Oriente Médio",
    "Exportação União Europeia",
    "Exportação China",
    "Food Service",
}};

const std::array<const char *, 4> kUsers{{"JOAO.SILVA", "MARIA.CONCEIÇÃO", "ANTÔNIO.PEREIRA", "KORVA"}};

const std::array<const char *, 12> kMonths{{"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                            "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"}};

struct Address {
    int id;
    int chamber;
    int warehouse;
};
// What later steps need of an order item. The line is 0 when its order was written without one,
// and the company is set even where the item's row has NULL.
struct Item {
    int id;
    int order;
    int product;
    int company;
    int line;
};
// Chamber and address are either both set or both missing. The item and secondItem fields are
// positions in m_items, not item identifiers, so position 0 is item 1.
struct Pallet {
    int id;
    std::optional<int> chamber;
    std::optional<int> address;
    int warehouse;
    int item = 0;
    int secondItem = 0;
};

class Seeder {
public:
    // A negative box count is treated as 0, which still fills the other tables at their minimum
    // sizes.
    Seeder(TableRows &rows, int boxes, quint32 seed) : m_rows(rows), m_boxes(std::max(0, boxes)), m_rng(seed) {}

    // The order is binding: addresses() must come before pallets(), countries() before
    // salesOrders(), that before productionOrders(), that before pallets(), and boxes() last. All
    // steps share one generator, so an extra draw in one of them changes everything drawn after
    // it.
    void run()
    {
        companies();
        warehouses();
        chambers();
        addresses();
        linesAndProducts();
        mixItems();
        countries();
        salesOrders();
        productionOrders();
        pallets();
        boxes();
    }

private:
    void companies()
    {
        auto st = m_rows.table("korva_fis__empresa",
                               {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "cidade", "uf", "logotipo"});
        for (const auto &c : kCompanies) {
            st->bind(1, c.code);
            st->bind(2, QString::fromUtf8(c.name));
            st->bind(3, QString::fromUtf8(c.fantasia));
            st->bind(4, QString::fromUtf8(c.cnpj));
            st->bind(5, QString::fromUtf8(c.city));
            st->bind(6, QString::fromUtf8(c.uf));
            // Companies 1 and 7 get a logo in different colours, the others NULL, so both cases
            // occur in the table.
            if (c.code == 7) st->bindBlob(7, makeLogo(qRgb(255, 255, 255), qRgb(178, 34, 34)));
            else if (c.code == 1) st->bindBlob(7, makeLogo(qRgb(230, 240, 255), qRgb(0, 51, 153)));
            else st->bindNull(7);
            st->run();
        }
        auto perm = m_rows.table("korva__empresas_permitidas", {"codigo_empresa"});
        for (const auto &c : kCompanies) {
            if (!c.permitted) continue;
            perm->bind(1, c.code);
            perm->run();
        }
    }

    void warehouses()
    {
        auto st = m_rows.table("korva_mat__almoxarifado", {"codigo_almoxarifado", "descricao", "codigo_empresa"});
        for (const auto &w : kWarehouses) {
            st->bind(1, w.code);
            st->bind(2, QString::fromUtf8(w.name));
            bindOpt(*st, 3, w.company ? std::optional<qint64>(w.company) : std::nullopt);
            st->run();
        }
    }

    void chambers()
    {
        auto st = m_rows.table("korva_mat__camara",
                               {"id_camara", "codigo_camara", "descricao", "codigo_empresa", "temperatura"});
        for (const auto &c : kChambers) {
            st->bind(1, c.id);
            st->bind(2, c.code);
            st->bind(3, QString::fromUtf8(c.name));
            bindOpt(*st, 4, c.company ? std::optional<qint64>(c.company) : std::nullopt);
            st->bind(5, c.temperature);
            st->run();
        }
    }

    // Addresses are known by their search code when they have one, else by their
    // identifier. Address 5 has no search code, and chamber 3's first address has
    // the search code 5, so the code 5 names an address in two chambers.
    void addresses()
    {
        // Grows with the box count in integer steps: 10,000 boxes give 500 / 24 = 20 addresses,
        // and small counts stay at 8.
        const int perChamber = std::max(8, m_boxes / 20 / 24);
        auto st = m_rows.table("korva_mat__endereco_almoxarifado",
                               {"id_endereco_almoxarifado", "busca", "descricao", "codigo_almoxarifado", "id_camara"});
        // Numbering continues across chambers, so an address identifier is unique in the whole
        // table.
        int id = 0;
        for (const auto &c : kChambers) {
            const int count = c.stock ? perChamber : 2;
            for (int k = 0; k < count; ++k) {
                ++id;
                std::optional<qint64> busca;
                // Every third position, starting with k = 0, has no search code. Chamber code 1
                // with k = 4 would get 1004, but that is address 5, whose code the next line takes
                // away again.
                if (k % 3 != 0) busca = c.code * 1000 + k;
                if (id == 5) busca.reset();
                if (c.code == 3 && k == 0) busca = 5;
                // Each letter covers 60 addresses: 20 positions of 3 levels. For k = 64 the name
                // is "Rua B - Posição 02 - Nível 2".
                const QString name = QStringLiteral("Rua %1 - Posição %2 - Nível %3")
                                         .arg(QChar(u'A' + (k / 60) % 26))
                                         .arg((k / 3) % 20 + 1, 2, 10, QLatin1Char('0'))
                                         .arg(k % 3 + 1);
                st->bind(1, id);
                bindOpt(*st, 2, busca);
                st->bind(3, name);
                st->bind(4, c.warehouse);
                st->bind(5, c.id);
                st->run();
                // Only stock chambers are remembered, which keeps pallets out of the others.
                if (c.stock) m_addresses[c.id].push_back({id, c.id, c.warehouse});
            }
        }
    }

    void linesAndProducts()
    {
        auto line =
            m_rows.table("korva_ven__linha", {"sequencial_linha", "descricao", "valida_palletizacao_expedicao"});
        for (const auto &l : kLines) {
            line->bind(1, l.seq);
            line->bind(2, QString::fromUtf8(l.name));
            // The test is >= 0 and not a plain truth test, since 0 has to be stored as 0.
            bindOpt(*line, 3, l.valida >= 0 ? std::optional<qint64>(l.valida) : std::nullopt);
            line->run();
        }
        auto prod = m_rows.table("korva_ven__produto",
                                 {"sequencial_produto", "codigo_produto", "descricao", "sequencial_linha", "unidade"});
        for (const auto &p : kProducts) {
            prod->bind(1, p.seq);
            prod->bind(2, QString::fromUtf8(p.code));
            prod->bind(3, QString::fromUtf8(p.name));
            bindOpt(*prod, 4, p.line ? std::optional<qint64>(p.line) : std::nullopt);
            prod->bind(5, QStringLiteral("CX"));
            prod->run();
        }
        auto pl = m_rows.table("korva_pcp__linha_producao", {"id_linha_producao", "descricao", "codigo_empresa"});
        for (const auto &l : kProductionLines) {
            pl->bind(1, l.id);
            pl->bind(2, QString::fromUtf8(l.name));
            pl->bind(3, l.company);
            pl->run();
        }
    }

    void mixItems()
    {
        auto mix = m_rows.table("korva_ven__produto_mix", {"id_produto_mix", "descricao"});
        auto item = m_rows.table("korva_ven__produto_mix_item", {"id_produto_mix", "sequencial_produto"});
        for (const auto &m : mixes()) {
            mix->bind(1, m.id);
            mix->bind(2, QString::fromUtf8(m.name));
            mix->run();
            for (int p : m.products) {
                item->bind(1, m.id);
                item->bind(2, p);
                item->run();
            }
        }
    }

    void countries()
    {
        auto st = m_rows.table("korva_fis__pais", {"id_pais", "codigo_pais", "descricao", "sigla"});
        for (const auto &c : kCountries) {
            st->bind(1, c.id);
            st->bind(2, c.code);
            st->bind(3, QString::fromUtf8(c.name));
            st->bind(4, QString::fromUtf8(c.sigla));
            st->run();
            // Keeps the id and not the country code; pais_destino in the sales orders is filled
            // from this list.
            if (c.destination) m_destinations.push_back(c.id);
        }
    }

    void salesOrders()
    {
        // At least 24 orders, more than the 10 destinations, so the loop below can serve each
        // destination once before it starts drawing. With 10,000 boxes there are 44.
        const int count = 24 + m_boxes / 500;
        auto st = m_rows.table("korva_ven__ordem_venda",
                               {"id_ordem_venda", "codigo_empresa", "cliente", "data_emissao", "pais_destino"});
        // The same companies that kCompanies marks as permitted; the two lists have to be kept in
        // step by hand.
        const std::vector<int> companies{1, 2, 7};
        for (int k = 0; k < count; ++k) {
            const int id = 70001 + k;
            // Every destination gets at least one order; the rest are drawn.
            const int country = k < static_cast<int>(m_destinations.size()) ? m_destinations[static_cast<size_t>(k)]
                                                                            : m_rng.pick(m_destinations);
            st->bind(1, id);
            st->bind(2, m_rng.pick(companies));
            st->bind(3, QString::fromUtf8(
                            kCustomers[static_cast<size_t>(m_rng.range(0, static_cast<int>(kCustomers.size()) - 1))]));
            // The offset reaches from 10 January to 29 February 2024.
            bindDate(*st, 4, day(2024, 1, 10) + m_rng.range(0, 50));
            st->bind(5, country);
            st->run();
            m_orders.push_back(id);
        }
    }

    void productionOrders()
    {
        // The minimum of 12 ensures that the special orders 3 and 4 exist and that there are
        // enough items for every product.
        const int count = std::max(12, m_boxes / 120);
        auto op = m_rows.table("korva_pcp__tabela_pcp",
                               {"id_tabela_pcp", "descricao", "codigo_empresa", "id_linha_producao", "data"});
        auto it = m_rows.table("korva_pcp__item_tabela_pcp",
                               {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "id_ordem_venda",
                                "rastreabilidade", "codigo_empresa", "quantidade"});
        int itemId = 0;
        for (int k = 0; k < count; ++k) {
            const int id = 1 + k;
            const auto &line =
                kProductionLines[static_cast<size_t>(m_rng.range(0, static_cast<int>(kProductionLines.size()) - 1))];
            // Dates fall between 10 February and 16 March 2024, so the month in the description is
            // February or March.
            const double date = day(2024, 2, 10) + m_rng.range(0, 35);
            const QDate qd = DateTime(date).date();
            op->bind(1, id);
            // Order 3 has no description and order 4 no production line.
            if (id == 3) op->bindNull(2);
            else
                op->bind(2, QStringLiteral("%1 - %2/%3")
                                .arg(QString::fromUtf8(kMarkets[static_cast<size_t>(k) % kMarkets.size()]),
                                     QString::fromUtf8(kMonths[static_cast<size_t>(qd.month() - 1)]),
                                     QString::number(qd.year())));
            // Order 4 still takes its company from the drawn line, although the line itself is
            // left out of its row.
            op->bind(3, line.company);
            if (id == 4) op->bindNull(4);
            else op->bind(4, line.id);
            bindDate(*op, 5, date);
            op->run();

            // Orders have 1, 2 or 3 items in turn. Twelve orders make 24 items, enough to go round
            // all 19 products.
            const int items = 1 + k % 3;
            for (int j = 0; j < items; ++j) {
                ++itemId;
                // Products go round, so every product has an order item.
                const int product = (itemId - 1) % static_cast<int>(kProducts.size()) + 1;
                it->bind(1, itemId);
                it->bind(2, id);
                it->bind(3, product);
                if (m_rng.percent(75)) it->bind(4, m_rng.pick(m_orders));
                else it->bindNull(4);
                // For company 7, order 12 and 5 March 2024 the code reads
                // "BR-SIF4021-240305-L012".
                if (m_rng.percent(40))
                    it->bind(5, QStringLiteral("BR-SIF%1-%2-L%3")
                                    .arg(sifOf(line.company))
                                    .arg(qd.toString(QStringLiteral("yyMMdd")))
                                    .arg(id, 3, 10, QLatin1Char('0')));
                else it->bindNull(5);
                if (m_rng.percent(85)) it->bind(6, line.company);
                else it->bindNull(6);
                it->bind(7, static_cast<double>(m_rng.range(100, 5000)));
                it->run();
                // Items are stored in order of identifier, so item n is at position n - 1. The
                // line is set to 0 for order 4 to agree with the NULL in its row.
                m_items.push_back({itemId, id, product, line.company, id == 4 ? 0 : line.id});
            }
        }
    }

    void pallets()
    {
        // At least 150 pallets, so that the specially treated numbers 17, 99, 100 and 123 exist
        // for any box count. With 10,000 boxes there are 510.
        const int count = std::max(150, m_boxes / 20 + 10);
        std::vector<int> stockChambers;
        for (const auto &c : kChambers)
            if (c.stock) stockChambers.push_back(c.id);
        for (int id = 1; id <= count; ++id) {
            // Starts without a place and in warehouse 4. Pallet 17 skips both branches below and
            // keeps these values.
            Pallet p{id, std::nullopt, std::nullopt, 4};
            if (id == 100 && m_pallets.size() >= 99) {
                p.chamber = m_pallets[98].chamber; // pallets 99 and 100 share an address
                p.address = m_pallets[98].address;
                p.warehouse = m_pallets[98].warehouse;
            } else if (id != 17) {
                const int chamber = m_rng.pick(stockChambers);
                // The pick needs a non-empty list, which addresses() provides for each stock
                // chamber.
                const Address &a = m_rng.pick(m_addresses[chamber]);
                p.chamber = chamber;
                p.address = a.id;
                p.warehouse = a.warehouse;
            }
            p.item = m_rng.range(0, static_cast<int>(m_items.size()) - 1);
            // About one pallet in five gets a second draw, so its boxes can come from two order
            // items. The draw may also hit the same item again.
            p.secondItem = m_rng.percent(20) ? m_rng.range(0, static_cast<int>(m_items.size()) - 1) : p.item;
            // Only kept in memory here; boxes() writes the pallet rows, because their allocation
            // date depends on the boxes.
            m_pallets.push_back(p);
        }
    }

    // With 150 pallets these are 47, 94, 123 and 141. None of them is one of the pallets treated
    // specially in pallets().
    static bool isEmptyPallet(int id) { return id == 123 || id % 47 == 0; }

    // Works in three passes: it decides which boxes stand on a pallet, writes the box rows while
    // noting the earliest label time of each pallet, and then writes the pallet rows from those
    // times.
    void boxes()
    {
        std::vector<size_t> loaded; // indexes of pallets that receive boxes
        for (size_t i = 0; i < m_pallets.size(); ++i)
            if (!isEmptyPallet(m_pallets[i].id)) loaded.push_back(i);

        // Decide first which boxes stand on no pallet, so the boxes on pallets can be
        // spread evenly in runs over the loaded pallets.
        std::vector<bool> onPallet(static_cast<size_t>(m_boxes));
        // The total has to be known before the first box is placed, since it is the divisor that
        // spreads the boxes.
        int palletBoxes = 0;
        for (int i = 0; i < m_boxes; ++i) {
            onPallet[static_cast<size_t>(i)] = !m_rng.percent(4);
            palletBoxes += onPallet[static_cast<size_t>(i)] ? 1 : 0;
        }

        auto st = m_rows.table("korva_pcp__lote_entrada",
                               {"id_lote_entrada", "numero_caixa", "data_producao", "data_impressa", "data_etiqueta",
                                "data_abate", "codigo_sif", "peso", "tara_total", "quantidade", "expedido", "cancelado",
                                "id_pallet", "id_tabela_pcp", "id_item_tabela_pcp", "id_linha_producao",
                                "sequencial_produto", "codigo_almoxarifado"});
        // One slot per pallet, at position id - 1; it stays empty for pallets that receive no box.
        std::vector<std::optional<double>> firstBox(m_pallets.size());
        const double firstDay = day(2024, 2, 15);
        int n = 0; // boxes placed on pallets so far
        for (int i = 0; i < m_boxes; ++i) {
            const qint64 id = i + 1;
            const Pallet *pallet = nullptr;
            // Used as it is by boxes without a pallet, between 15 February and 15 March 2024.
            // Boxes on a pallet replace it below.
            double prodDay = firstDay + m_rng.range(0, 29);
            if (onPallet[static_cast<size_t>(i)] && !loaded.empty()) {
                // Gives consecutive boxes the same pallet: 10 boxes on 3 pallets split into runs
                // of 4, 3 and 3. As n stays below palletBoxes, k stays below loaded.size(). The
                // product is taken in 64 bits so that large counts do not overflow. With fewer
                // boxes than loaded pallets, some pallets are passed over and stay empty.
                const size_t k = static_cast<size_t>(static_cast<qint64>(n) * static_cast<qint64>(loaded.size())
                                                     / std::max(1, palletBoxes));
                pallet = &m_pallets[loaded[k]];
                // Counts only placed boxes, in step with palletBoxes. The pallet's rank then sets
                // the day: k = 73 of 146 pallets gives 73 * 28 / 146 = 14, so 29 February or the
                // day after.
                ++n;
                // A pallet is filled over a day or two; the pallets go through the month in turn.
                prodDay = firstDay + static_cast<int>(k * 28 / loaded.size()) + m_rng.range(0, 1);
            }
            const Item *item = nullptr;
            if (!m_rng.percent(1)) { // a few boxes belong to no production order
                // On a pallet, about 70 percent of the boxes follow its main item and the rest the
                // second, which is often the same one. A loose box may belong to any item.
                const int idx = pallet ? (m_rng.percent(70) ? pallet->item : pallet->secondItem)
                                       : m_rng.range(0, static_cast<int>(m_items.size()) - 1);
                // Pointers to items and pallets stay valid through the loop because neither vector
                // grows any more.
                item = &m_items[static_cast<size_t>(idx)];
            }
            // Without an item the box still needs a product and a company, so the product is drawn
            // from all of them and the company is 1.
            const int product = item ? item->product : m_rng.range(1, static_cast<int>(kProducts.size()));
            const int company = item ? item->company : 1;

            const bool onlyPrinted = m_rng.percent(5);
            // A fraction of a day from 05:00:00 to 23:59:59, so adding it never moves the label to
            // the next date.
            const double labelTime = (5 * 3600 + m_rng.range(0, 19 * 3600 - 1)) / 86400.0;
            const bool slaughter = !m_rng.percent(8);
            // One draw decides both flags, so a box cannot be shipped and cancelled at once.
            const int status = m_rng.range(0, 99); // 0..2 shipped, 3..4 cancelled

            st->bind(1, id);
            // The last digit is random and the identifier is shifted one place left of it, so
            // numbers never collide: box 25 gets 1000000250 to 1000000259.
            st->bind(2, QString::number(1000000000LL + id * 10 + m_rng.range(0, 9)));
            // About 5 percent of the boxes have no production date but keep their printing and
            // label dates.
            bindDate(*st, 3, onlyPrinted ? std::nullopt : std::optional<double>(prodDay));
            bindDate(*st, 4, prodDay);
            bindDate(*st, 5, prodDay + labelTime);
            // Slaughter lies one to three days before production, and is missing for about 8
            // percent of the boxes.
            bindDate(*st, 6, slaughter ? std::optional<double>(prodDay - m_rng.range(1, 3)) : std::nullopt);
            st->bind(7, sifOf(company));
            // Drawn as whole thousandths and divided, giving weights from 15.000 to 30.000 with at
            // most three decimals; the tare below is made the same way, from 0.850 to 1.150.
            st->bind(8, m_rng.range(15000, 30000) / 1000.0);
            st->bind(9, (850 + m_rng.range(0, 300)) / 1000.0);
            st->bind(10, m_rng.percent(60) ? 1 : m_rng.range(4, 12));
            st->bind(11, status < 3 ? 1 : 0);
            st->bind(12, status >= 3 && status < 5 ? 1 : 0);
            bindOpt(*st, 13, pallet ? std::optional<qint64>(pallet->id) : std::nullopt);
            bindOpt(*st, 14, item ? std::optional<qint64>(item->order) : std::nullopt);
            bindOpt(*st, 15, item ? std::optional<qint64>(item->id) : std::nullopt);
            // NULL both for a box without an item and for items of order 4, whose line is 0.
            bindOpt(*st, 16, item && item->line ? std::optional<qint64>(item->line) : std::nullopt);
            st->bind(17, product);
            // A box on a pallet takes the pallet's warehouse so that the two agree; a loose box
            // gets any of the warehouses.
            st->bind(
                18,
                pallet
                    ? pallet->warehouse
                    : kWarehouses[static_cast<size_t>(m_rng.range(0, static_cast<int>(kWarehouses.size()) - 1))].code);
            st->run();

            if (pallet) {
                auto &first = firstBox[static_cast<size_t>(pallet->id - 1)];
                // Label times within a pallet are not in order, so the minimum is tracked for the
                // allocation date below.
                if (!first || prodDay + labelTime < *first) first = prodDay + labelTime;
            }
        }

        auto pa = m_rows.table("korva_pcp__pallet", {"id_pallet", "data_alocacao", "usuario_alocacao", "id_camara",
                                                     "id_endereco_almoxarifado", "sequencial_produto"});
        for (const Pallet &p : m_pallets) {
            const auto &first = firstBox[static_cast<size_t>(p.id - 1)];
            // A loaded pallet is allocated 10 minutes to 6 hours after its earliest label. An
            // empty one gets a random day of the period, between 06:00 and 18:00.
            const double allocated = first ? *first + m_rng.range(600, 6 * 3600) / 86400.0
                                           : firstDay + m_rng.range(0, 29) + m_rng.range(6 * 3600, 18 * 3600) / 86400.0;
            pa->bind(1, p.id);
            bindDate(*pa, 2, allocated);
            pa->bind(
                3, QString::fromUtf8(kUsers[static_cast<size_t>(m_rng.range(0, static_cast<int>(kUsers.size()) - 1))]));
            bindOpt(*pa, 4, p.chamber ? std::optional<qint64>(*p.chamber) : std::nullopt);
            bindOpt(*pa, 5, p.address ? std::optional<qint64>(*p.address) : std::nullopt);
            // The product is that of the main item, even if some boxes come from the second. About
            // 5 percent of the pallets name no product.
            if (m_rng.percent(95)) pa->bind(6, m_items[static_cast<size_t>(p.item)].product);
            else pa->bindNull(6);
            pa->run();
        }
    }

    TableRows &m_rows;
    int m_boxes;
    Rng m_rng;
    // Addresses by chamber id, for stock chambers only.
    std::map<int, std::vector<Address>> m_addresses;
    std::vector<int> m_destinations;
    // Identifiers of the sales orders, from which productionOrders() draws the link of about three
    // items in four.
    std::vector<int> m_orders;
    std::vector<Item> m_items;
    // Pallet n is at position n - 1, which boxes() relies on when it turns an identifier into an
    // index.
    std::vector<Pallet> m_pallets;
};

} // namespace

void DemoData::generate(TableRows &rows, int boxes, quint32 seed)
{
    // The seeder lives only for this statement, so the reference it holds to rows need not last
    // longer.
    Seeder(rows, boxes, seed).run();
}

void DemoData::seed(sqlite3 *db, int boxes, quint32 seed)
{
    // The lambda captures its arguments by reference and may therefore only be called while this
    // function is running.
    fillServerTables(db, [&](TableRows &rows) { generate(rows, boxes, seed); });
}

} // namespace korva::oracle

namespace korva::pg {

RolePasswordSetup seedDemoData(const QString &url, int boxes, quint32 seed)
{
    // Produces the same rows as DemoData::seed for equal arguments, since both call generate, and
    // passes on the setup that fillServerTables returns.
    return fillServerTables(url, [&](oracle::TableRows &rows) { oracle::DemoData::generate(rows, boxes, seed); });
}

} // namespace korva::pg
