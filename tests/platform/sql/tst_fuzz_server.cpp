// The embedded server under malformed input: every statement the module sends,
// mutated (tokens dropped, duplicated, swapped or spliced in from other statements,
// quotes and comments cut, huge numbers, deep nesting, NUL and invalid UTF-8) and
// run on a demo database. Each input must end with a result or an Oracle-style
// error; never a crash, a hang or another kind of exception.
//
// The run is deterministic: case N of seed S always makes the same input.
//   KORVA_FUZZ_SECONDS=N   run cases for N seconds instead of the fixed count
//   KORVA_FUZZ_SEED=S      another sequence of cases
//   KORVA_FUZZ_CASE=N      run case N alone (to reproduce a finding)
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "demo/DemoData.h"
#include "lookup/LookupStatement.h"
#include "report/ReportQueries.h"
#include "sqlite/OracleConnection.h"
#include "sqlite/ServerSettings.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace korva;
using korva::lookup::LookupStatement;
using korva::oracle::OracleConnection;

namespace {

// Used when neither KORVA_FUZZ_CASE nor a positive KORVA_FUZZ_SECONDS is set; the cases are then
// numbered 0 to 2999.
constexpr int kCases = 3000; // the suite's run
constexpr quint32 kDefaultSeed = 20240301;
// 20000 callbacks at 1000 steps allow about 20 million VM steps before SQLite is told to interrupt
// the statement.
constexpr int kStatementBudget = 20000; // progress callbacks of 1000 VM steps each
constexpr int kWatchdogSeconds = 120;   // a case running this long counts as a hang
constexpr int kMaxInput = 1 << 20;

// initTestCase stores this in the server settings and the corpus spells it out in SET ROLE, so
// both sides have to take it from here.
const char *const kRolePassword = "FUZZ0ROLE0PASSWORD0123456789";

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// ------------------------------------------------------------------ the statements

const char *const kPsqCamara =
    "SELECT /*PRG #5264*/ c.codigo_camara \"Código\", c.descricao \"Câmara\"   FROM korva_mat.camara c ";
const char *const kPsqPallet = "SELECT /*PRG #5264*/ p.Id_Pallet \"Pallet\", nvl(c.descricao,'Nenhuma') \"Câmara\"   "
                               "FROM korva_pcp.pallet p       ,korva_mat.camara c  WHERE p.id_camara = c.id_camara(+) ";
const char *const kPsqEndereco = " select nvl(e.busca, e.id_endereco_almoxarifado) \"Endereço Almoxarifado\"  "
                                 ",e.descricao  \"Descrição Almoxarifado\"   from  korva_mat.endereco_almoxarifado e,  "
                                 "      korva_mat.camara c  where e.id_camara = c.id_camara(+) ";
const char *const kPsqOrdemProducao =
    "SELECT /*PRG #5264*/ DISTINCT t.Id_Tabela_Pcp \"N° Ordem de Produção\", t.descricao \"Descrição\"   FROM "
    "korva_pcp.tabela_pcp t       ,korva_pcp.item_tabela_pcp it       ,korva_ven.produto p       "
    ",korva_pcp.linha_producao lp  WHERE t.id_tabela_pcp = it.id_tabela_pcp    AND it.sequencial_produto = "
    "p.sequencial_produto    AND t.id_linha_producao   = lp.id_linha_producao(+) ";
const char *const kPsqProduto =
    "SELECT /*PRG #5264*/ DISTINCT p.codigo_produto \"Código\", p.descricao \"Descrição\"   FROM korva_pcp.tabela_pcp "
    "t       ,korva_pcp.item_tabela_pcp it       ,korva_ven.produto p       ,korva_pcp.linha_producao lp  WHERE "
    "t.id_tabela_pcp = it.id_tabela_pcp    AND it.sequencial_produto = p.sequencial_produto    AND t.id_linha_producao "
    "  = lp.id_linha_producao(+) ";
const char *const kBtnMix = "SELECT pm.id_produto_mix \"Código\",        pm.descricao \"Descrição\"    FROM "
                            "korva_ven.produto_mix pm  ORDER BY pm.id_produto_mix ASC";
const char *const kBtnDestino =
    " select p.codigo_pais \"Código\",           p.descricao  \"Descrição\"      from korva_fis.pais p             "
    "where exists (select 1                            from korva_ven.ordem_venda ov                where "
    "ov.pais_destino  = p.id_pais )   order by p.descricao     ";

// The statements as the lookup dialogs wrap them: opened, searched, sorted.
QStringList lookupStatements()
{
    // Each of the seven callers gives four statements, and three wrappers written by hand follow,
    // 31 in all. The same lines list passes through open, search, sort and a second search, so
    // each statement builds on the one before.
    QStringList out;
    // Each pair holds the dialog's SQL with the caller's own conditions appended, and the column
    // alias that search and sort work on. The appended text starts with AND or and because those
    // base statements already end in a WHERE clause.
    const QList<QPair<QString, QString>> callers = {
        {u(kPsqCamara), u("Câmara")},
        {u(kPsqPallet) + u("   AND c.codigo_camara = 12"), u("Câmara")},
        {u(kPsqEndereco) + u("and c.codigo_camara = 12") + u(" order by id_endereco_almoxarifado "),
         u("Descrição Almoxarifado")},
        {u(kPsqOrdemProducao) + u("   AND p.codigo_produto      = 'X''1'") + u("   AND lp.codigo_empresa     = 1"),
         u("Descrição")},
        {u(kPsqProduto) + u("   AND t.id_tabela_pcp     = 50") + u("   AND lp.codigo_empresa     = 1"), u("Descrição")},
        {u(kBtnMix), u("Descrição")},
        {u(kBtnDestino), u("Descrição")},
    };
    for (const auto &[sql, field] : callers) {
        QStringList lines = LookupStatement::open(sql, QString());
        out << lines.join(QLatin1Char('\n'));
        // The search text holds accents and single quotes, so the wrapper has to produce a valid
        // literal from it; statementsRunAsWritten fails if the result does not run.
        LookupStatement::search(lines, field, u("Contendo"), u("câmara 'fria'"), lookup::CaseMode::Upper);
        out << lines.join(QLatin1Char('\n'));
        LookupStatement::sort(lines, field);
        out << lines.join(QLatin1Char('\n'));
        // This second search meets lines that already carry a search and a sort, a state the first
        // one never sees.
        LookupStatement::search(lines, field, u(">="), u("M"), lookup::CaseMode::Identical);
        out << lines.join(QLatin1Char('\n'));
    }
    // The multi-selection and the oldest lookups' wrappers.
    out << u("SELECT T.*  FROM (\n") + u(kPsqCamara)
               + u("\n) T \n/* Clausula WHERE */\nWHERE Lower(\"Câmara\") LIKE '%fria%' \n/* Clausula ORDER BY */");
    out << u("SELECT * FROM (\n") + u(kPsqPallet)
               + u("\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"Pallet\"");
    out << u("select p.codigo_pais, p.descricao from korva_fis.pais p where upper(p.descricao) like :WordSearch order "
             "by 2 desc");
    return out;
}

// A case picks its statement by position in this list. Adding, removing or moving an entry
// therefore changes what a given seed and case number produce, and older case numbers no longer
// reproduce their findings.
QStringList statements()
{
    QStringList s = {
        // session and shared routines
        u("SET ROLE KORVA_USER IDENTIFIED BY ") + u(kRolePassword),
        u("BEGIN KORVA.SET_NLS_PARAMETERS; END;"),
        u("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"),
        u("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
        u("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"),
        u("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"),
        u("SELECT SYSDATE \"Data\" FROM DUAL"),
        u("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
        u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
        u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
        u("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"),
        u("select * from korva.korva_session where name like '*BDE*%' order by n_value"),
        u("delete korva.korva_session where name like '*BDE*%'"),
        // the shared routine that looks a code's description up
        u("SELECT descricao FROM KORVA_MAT.CAMARA WHERE codigo_CAMARA = :1"),
        u("SELECT id_pallet FROM KORVA_PCP.PALLET WHERE ID_PALLET = :1"),
        u("SELECT descricao FROM KORVA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1"),
        u("SELECT descricao FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :1"),
        u("SELECT DESCRICAO FROM KORVA_MAT.ENDERECO_ALMOXARIFADO WHERE NVL(BUSCA, ID_ENDERECO_ALMOXARIFADO) = :1"),
        u("SELECT DESCRICAO FROM KORVA_VEN.PRODUTO_MIX WHERE ID_PRODUTO_MIX = :1"),
        u("SELECT p.descricao FROM korva_fis.pais p  WHERE p.codigo_pais = :1\nAND (exists (select 1                   "
          "         from korva_ven.ordem_venda ov                where ov.pais_destino  = p.id_pais ))"),
        // the report form
        u(" SELECT E.CODIGO_EMPRESA,\n        to_char(codigo_empresa,'900')||' - '||razao_social \"RAZAO_SOCIAL\"\n   "
          "FROM KORVA_FIS.EMPRESA  E\n"
          "  WHERE codigo_empresa IN (SELECT ep.codigo_empresa FROM korva.empresas_permitidas ep)\n\n UNION ALL\n\n  "
          "SELECT 0,'<Todas>'\n    FROM dual\n\nORDER BY 1"),
        u("select e.descricao \n from  korva_mat.endereco_almoxarifado e \n      ,korva_mat.camara c \n where "
          "nvl(e.busca, e.id_endereco_almoxarifado) = :endereco \n"
          " and c.codigo_camara  = :camara \n and e.id_camara  = c.id_camara(+)"),
        u("SELECT SEQUENCIAL_PRODUTO \n  FROM KORVA_VEN.PRODUTO_MIX_ITEM \n WHERE ID_PRODUTO_MIX = "
          "DECODE(:ID_PRODUTO_MIX, 0, ID_PRODUTO_MIX, :ID_PRODUTO_MIX)"),
        report::Q_RelatorioAnaText().join(QLatin1Char('\n')),
        report::Q_RelatorioSintText().join(QLatin1Char('\n')),
        // the error dialog and the accounting listing
        u("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"),
        u("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"),
        u("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
          "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
        u("select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from "
          "korva_fis.inconsistencia_contabilizacao i\norder by i.data,\n         i.especie\n "),
    };
    s << lookupStatements();
    return s;
}

// Every parameter name the statements use, with the values the module binds.
db::ParamValues usualParams()
{
    // Every statement receives this whole set, whichever names it uses. A new statement with a new
    // parameter needs an entry here, or it runs with that name unbound.
    db::ParamValues p;
    // Keys are stored in upper case, so one entry covers spellings such as :Chave and :CHAVE.
    auto num = [&](const char *n, double v) { p[u(n).toUpper()] = Variant::fromDouble(v); };
    auto text = [&](const char *n, const char *v) { p[u(n).toUpper()] = Variant::fromString(u(v)); };
    for (const char *n : {"codigo_empresa", "id_pallet", "codigo_camara", "id_tabela_pcp", "ID_ENDERECO_ALMOXARIFADO",
                          "valida_palletizacao", "codigo_pais"})
        num(n, 0);
    for (const char *n : {"codigo_produto", "numero_caixa"}) text(n, "0");
    for (const char *n : {"data_producao", "data_etiqueta", "data_alocacao", "data_abate"}) text(n, "S");
    // The start dates are 1 March 2024 and the end dates below are 5 March, so each range is in
    // order and not empty.
    for (const char *n : {"data_producao_ini", "data_alocacao_ini", "data_abate_ini"})
        p[u(n).toUpper()] = Variant::fromDateTime(DateTime::fromDateTime(2024, 3, 1, 0, 0, 0));
    for (const char *n : {"data_producao_fim", "data_alocacao_fim", "data_abate_fim"})
        p[u(n).toUpper()] = Variant::fromDateTime(DateTime::fromDateTime(2024, 3, 5, 0, 0, 0));
    text("cabecalho_mix", "0 - <Todos>");
    num("empresa", 7);
    // Positional parameters are plain names too: the key "1" serves :1.
    text("1", "5");
    num("CHAVE", 4);
    text("DADOS", "12,5");
    num("endereco", 5);
    num("camara", 13);
    num("ID_PRODUTO_MIX", 7);
    text("WordSearch", "%A%");
    return p;
}

// Values no form would normally bind: impossible dates, a number of 5000 digits, the edges of
// double and of the integer types, NaN, infinity, raw bytes and null. runCase puts one of them in
// place of a usual value in about a quarter of the cases.
const QList<Variant> &oddValues()
{
    static const QList<Variant> values = {
        Variant::fromString(u("abc")),
        Variant::fromString(QString()),
        Variant::fromString(u("31/02/2024")),
        Variant::fromString(u("00/00/0000")),
        Variant::fromString(QString(5000, QLatin1Char('9'))),
        Variant::fromDouble(1e308),
        Variant::fromDouble(-1e308),
        Variant::fromDouble(5e-324),
        Variant::fromDouble(std::numeric_limits<double>::quiet_NaN()),
        Variant::fromDouble(std::numeric_limits<double>::infinity()),
        Variant::fromInt(std::numeric_limits<std::int32_t>::min()),
        Variant::fromInt64(std::numeric_limits<std::int64_t>::max()),
        Variant::fromDateTime(DateTime(1e12)),
        Variant::fromDateTime(DateTime(-1e12)),
        Variant::fromDateTime(DateTime(-693594)),
        Variant::fromBytes(QByteArray("\0\xff\x80", 3)),
        Variant::null(),
    };
    return values;
}

// ------------------------------------------------------------------ mutations

// The pieces of a statement a mutation works on: words, literals, comments,
// blanks and single operator characters, with their text.
QStringList pieces(const QString &s)
{
    // Splitting loses nothing: joining the pieces gives back the input exactly, so whatever
    // differs after a mutation comes from the mutation. Every pass of the loop consumes at least
    // one character, which is what ends it.
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto word = [](QChar c) {
        // The colon counts as a word character, so :CHAVE stays one piece. A point does not, so
        // 1.5 becomes the three pieces 1, point and 5.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
               || c == QLatin1Char(':');
    };
    while (i < n) {
        const qsizetype b = i;
        const QChar c = s.at(i);
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace()) ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the text. A doubled quote ends one piece and
            // starts the next, so 'X''1' becomes 'X' and '1'.
            const qsizetype e = s.indexOf(c, i + 1);
            i = e < 0 ? n : e + 1;
        } else if (s.mid(i, 2) == u"/*") {
            const qsizetype e = s.indexOf(u"*/", i + 2);
            i = e < 0 ? n : e + 2;
        } else if (s.mid(i, 2) == u"--") {
            // The newline stays outside the comment and becomes part of the next blank piece;
            // dropping the comment alone thus keeps the line break.
            const qsizetype e = s.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e;
        } else if (word(c)) {
            while (i < n && word(s.at(i))) ++i;
        } else {
            // Operators of several characters fall apart here: || gives two pieces and (+) gives
            // three, so a mutation can break them in the middle.
            ++i;
        }
        out << s.mid(b, i - b);
    }
    return out;
}

// Makes the malformed statements. All random choices come from the one generator m_rng, so the
// order of the draws is part of what a case number means: an added, removed or moved draw changes
// every input that depends on later ones.
class Mutator {
public:
    Mutator(const QStringList &corpus, quint64 seed) : m_corpus(corpus), m_rng(seed) {}

    // Mostly one mutation, so that many inputs still parse and reach the
    // translator and the database; sometimes two or three.
    // Inputs stop growing at kMaxInput characters: far beyond any statement,
    // small enough to keep a case quick.
    QString mutate(QString s)
    {
        // The weights are for 0, 1, 2 and 3 mutations: none never happens, one in 60% of the
        // cases, two in 30%, three in 10%.
        const int count = std::discrete_distribution<int>({0, 6, 3, 1})(m_rng);
        // The cut comes after each mutation, so the next one starts from a bounded text even when
        // the previous one repeated a long piece thousands of times.
        for (int i = 0; i < count; ++i) s = once(s).left(kMaxInput);
        return s;
    }

    // Both ends are included and lo must not exceed hi. Callers pass size - 1 as hi, so the list
    // they choose from must not be empty. The standard leaves the distribution's algorithm open,
    // so a case number is only sure to give the same input with the same standard library.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

private:
    enum Kind { Blank, Literal, Comment, Number, Word, Operator };
    static Kind kindOf(const QString &piece)
    {
        // The first character decides, which is enough because pieces() has already grouped the
        // text. A parameter such as :1 counts as a Word, not a Number.
        const QChar c = piece.isEmpty() ? QChar() : piece.at(0);
        if (c.isSpace()) return Blank;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return Literal;
        if (piece.startsWith(u"/*") || piece.startsWith(u"--")) return Comment;
        if (c.isDigit()) return Number;
        if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':')) return Word;
        return Operator;
    }

    template <class T>
    const T &any(const QList<T> &list)
    {
        // The result refers into the list, so it may be used only while the list lives and stays
        // unchanged.
        return list.at(pick(0, static_cast<int>(list.size()) - 1));
    }

    int anyPiece(const QStringList &p, std::optional<Kind> kind = std::nullopt)
    {
        // Chooses by trial: up to 16 draws for a piece of the wanted kind, or for one that is not
        // blank if no kind is given. If all fail, the index may be of any kind, so HugeNumber
        // still changes a statement without numbers, by overwriting some other piece.
        for (int tries = 0; tries < 16; ++tries) {
            const int i = pick(0, static_cast<int>(p.size()) - 1);
            if (kind ? kindOf(p[i]) == *kind : kindOf(p[i]) != Blank) return i;
        }
        return pick(0, static_cast<int>(p.size()) - 1);
    }

    QString nested(const QString &inner)
    {
        // The depths run from harmless to far beyond what deepNesting expects to be refused. The
        // longest wrapping, 20000 sub-selects, adds 19 characters a level or 380,000 in all, which
        // still fits in kMaxInput around a short piece.
        static const QList<int> depths = {3, 40, 200, 300, 1000, 20000};
        const int depth = any(depths);
        switch (pick(0, 5)) {
        case 0: return QString(depth, QLatin1Char('(')) + inner + QString(depth, QLatin1Char(')'));
        case 1: return QStringLiteral("NOT ").repeated(depth) + inner;
        // The blank after each minus matters: two minus signs side by side would start a comment
        // instead of nesting an operator.
        case 2: return QStringLiteral("- ").repeated(depth) + inner;
        case 3: return inner + QStringLiteral(" + 1").repeated(depth);
        case 4:
            return QStringLiteral("(SELECT ").repeated(depth) + inner + QStringLiteral(" FROM DUAL)").repeated(depth);
        default: return QStringLiteral("nvl(").repeated(depth) + inner + QStringLiteral(", 0)").repeated(depth);
        }
    }

    // The order must match the weights in once(), which are looked up by position. MutationCount
    // has to stay last.
    enum Mutation {
        Drop,
        Duplicate,
        Swap,
        SwapAlike,
        ReplaceWord,
        ReplaceOperator,
        Splice,
        CutQuote,
        Comments,
        HugeNumber,
        Nesting,
        Nul,
        BadUtf8,
        Truncate,
        Repeat,
        Embed,
        MutationCount
    };

    // Applies one mutation. Most kinds change the list of pieces and join it at the end; CutQuote,
    // Truncate and one form of Comments work on the joined text and return it directly.
    QString once(const QString &s)
    {
        // One weight for each enumerator, in enum order, adding up to 87: ReplaceWord comes up in
        // 12 of 87 draws, about 14%, and Nul in 2 of 87. A new mutation needs a weight here as
        // well.
        static const std::vector<double> weights = {8, 6, 5, 10, 12, 6, 5, 4, 4, 8, 5, 2, 3, 3, 3, 3};
        // Stops the build when the enum grows, as a reminder that the weights have to grow with
        // it.
        static_assert(MutationCount == 16);
        // Numbers just past a limit: 2147483648 is 2^31, 4294967297 is 2^32 + 1 and
        // 9223372036854775808 is 2^63. 1e309 is too large for a double, 1e-400 too small, and .5e
        // lacks the digits of its exponent.
        static const QList<QString> hugeNumbers = {u("1e308"),
                                                   u("1e309"),
                                                   u("-1e400"),
                                                   u("99999999999999999999999999999999999999999"),
                                                   u("9223372036854775808"),
                                                   u("0.000000000000000000000000000000000000001"),
                                                   u("4294967297"),
                                                   u("1e-400"),
                                                   u("2147483648"),
                                                   u(".5e")};
        static const QList<QString> operators = {u("="),  u("<>"), u("<"), u(">="), u("+"), u("-"), u("*"),   u("/"),
                                                 u("||"), u(","),  u("("), u(")"),  u("."), u(";"), u("(+)"), u("!=")};
        QStringList p = pieces(s);
        // Only an empty text has no pieces, for example after Truncate kept nothing. It gets the
        // start of some statement, since the draws below need at least one piece.
        if (p.isEmpty()) return s + any(m_corpus).left(20);
        // Drawn before the kind of mutation and even for kinds that ignore it, such as CutQuote;
        // moving it would change the inputs of all case numbers.
        const int i = anyPiece(p);
        switch (static_cast<Mutation>(std::discrete_distribution<int>(weights.begin(), weights.end())(m_rng))) {
        case Drop: p.removeAt(i); break;
        // The copy goes in without a blank between: a doubled comma gives two commas, but a
        // doubled FROM reads as the single word FROMFROM.
        case Duplicate: p.insert(i, p[i]); break;
        case Swap: p.swapItemsAt(i, anyPiece(p)); break;
        // Exchanging two pieces of one kind, say two names, keeps the shape of the statement, so
        // it more often gets past the parser.
        case SwapAlike: p.swapItemsAt(i, anyPiece(p, kindOf(p[i]))); break;
        case ReplaceWord: { // a name or keyword of another statement
            // The draw covers the whole corpus, so the other statement may also be the one being
            // mutated.
            const QStringList other = pieces(any(m_corpus));
            p[anyPiece(p, Word)] = other[anyPiece(other, Word)];
            break;
        }
        case ReplaceOperator: p[anyPiece(p, Operator)] = any(operators); break;
        case Splice: { // any piece of another statement
            const QStringList other = pieces(any(m_corpus));
            p.insert(i, other[anyPiece(other)]);
            break;
        }
        case CutQuote: {
            QString t = p.join(QString());
            // Looks for a single or double quote from a random position onwards. With none left
            // behind that position the text stays as it is.
            const qsizetype q =
                t.indexOf(pick(0, 1) ? QLatin1Char('\'') : QLatin1Char('"'), pick(0, static_cast<int>(t.size())));
            // Removing one quote of a pair turns the inside out: what was literal becomes SQL and
            // what follows becomes literal.
            if (q >= 0) t.remove(q, 1);
            return t;
        }
        case Comments: { // cut a comment's end, or open one
            QString t = p.join(QString());
            const qsizetype c = t.indexOf(u"*/");
            // Without its end, the first comment runs on to the next end mark or to the end of the
            // text.
            if (c >= 0 && pick(0, 1)) return t.remove(c, 2);
            // Only the opening is inserted. What follows is swallowed up to the next end mark, or
            // up to the end of the line for the two dashes.
            p.insert(i, pick(0, 1) ? u("/*") : u("--"));
            break;
        }
        case HugeNumber: p[anyPiece(p, Number)] = any(hugeNumbers); break;
        case Nesting: p[i] = nested(p[i]); break;
        // The upper bound is the size itself, so the NUL may also land behind the last character
        // of the piece.
        case Nul: p[i].insert(pick(0, static_cast<int>(p[i].size())), QChar(0)); break;
        case BadUtf8: { // invalid UTF-8 as read, and lone surrogates
            static const QList<QByteArray> bad = {QByteArray("\xff"), QByteArray("\xc3"), QByteArray("\xed\xa0\x80"),
                                                  QByteArray("\xc0\xaf"), QByteArray("\xf8\x88\x80\x80\x80")};
            // fromUtf8 turns invalid bytes into replacement characters, so this branch gives what
            // a reader of bad bytes would pass on. The other branch puts in half a surrogate pair,
            // which has no valid UTF-8 form when the statement is converted for SQLite.
            if (pick(0, 1)) p[i] = QString::fromUtf8(p[i].toUtf8() + any(bad));
            else p[i].insert(pick(0, static_cast<int>(p[i].size())), QChar(0xD800));
            break;
        }
        case Truncate: {
            const QString t = p.join(QString());
            // The length may be anything from 0 to the full size, so the result can be empty or
            // unchanged.
            return t.left(pick(0, static_cast<int>(t.size())));
        }
        // A word of ten letters can grow to 50,000 characters; mutate() then cuts the whole
        // statement to kMaxInput.
        case Repeat: p[i] = p[i].repeated(pick(2, 5000)); break;
        case Embed: p.insert(i, u(" ") + any(m_corpus) + u(" ")); break; // a whole statement inside another
        case MutationCount: break;
        }
        return p.join(QString());
    }

    QStringList m_corpus;
    std::mt19937_64 m_rng;
};

// ------------------------------------------------------------------ crash reports

// What a crash report names: the case that was running.
std::atomic<long long> g_case{-1};
// A plain variable is enough: initTestCase writes it before the signal handlers are installed and
// before the watchdog's thread starts, and afterwards it is only read.
quint32 g_seed = kDefaultSeed;

// Prints the seed and case needed for a rerun, then lets the signal take its normal course.
// Outside mutations() the case reads -1.
extern "C" void reportCrash(int sig)
{
    char line[160];
    const int n = std::snprintf(
        line, sizeof line,
        "\nfuzz: signal %d in case %lld of seed %u (rerun with KORVA_FUZZ_SEED=%u KORVA_FUZZ_CASE=%lld)\n", sig,
        g_case.load(), g_seed, g_seed, g_case.load());
    if (n > 0) {
        // Writes straight to descriptor 2, so the message does not wait in a stdio buffer that a
        // dying process never flushes.
        ssize_t w = ::write(2, line, static_cast<size_t>(n));
        (void)w;
    }
    // With the default action back in place, the signal raised again ends the process, so whoever
    // started the test still sees a death by that signal and not a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Aborts with the case's number when one case runs far longer than any should.
class Watchdog {
public:
    Watchdog()
        : m_thread([this] {
              // The thread holds the mutex except while it waits, so m_stop is always read under
              // the lock.
              std::unique_lock lock(m_mutex);
              // Differs from -1 and from the case numbers the loops produce, so the first look
              // never counts as standing still.
              long long seen = -2;
              int still = 0;
              while (!m_stop) {
                  m_wake.wait_for(lock, std::chrono::seconds(1));
                  const long long now = g_case.load();
                  // Counts the looks, about a second apart, that found the same case. A case first
                  // seen now has 0 and reaches 120 after some 120 further looks; any new number
                  // starts again from 0.
                  still = (now == seen) ? still + 1 : 0;
                  seen = now;
                  // The value -1 means no case is running, and however long that lasts it is not a
                  // hang.
                  if (now >= 0 && still >= kWatchdogSeconds) {
                      std::fprintf(stderr, "fuzz: case %lld of seed %u runs for more than %d s: a hang\n", now, g_seed,
                                   kWatchdogSeconds);
                      // abort raises SIGABRT, which initTestCase has routed to reportCrash, so the
                      // line with the rerun settings follows this one.
                      std::abort();
                  }
              }
          })
    {}
    ~Watchdog()
    {
        {
            // Setting the flag under the lock keeps the change from falling between the thread's
            // check of m_stop and its wait, where the notification would be lost and the stop
            // delayed by up to a second.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        // The thread uses the members of this object, so it must have ended before they are
        // destroyed.
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Has to stay the last member: members are built in order of declaration, and the thread uses
    // the mutex, the condition variable and the flag as soon as it starts.
    std::thread m_thread;
};

// Makes an input fit for a log line. The limit counts UTF-16 units of the input, so the escaped
// output can be longer.
QString printable(const QString &s, int max = 400)
{
    QString out;
    for (QChar c : s.left(max)) {
        // A NUL would end the text early where it is printed through %s; here it becomes \x00.
        // Newlines stay, to keep the statement's layout.
        if (c.unicode() < 0x20 && c != QLatin1Char('\n'))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (c.isSurrogate()) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16);
        else out += c;
    }
    if (s.size() > max) out += QStringLiteral("... (%1 characters)").arg(s.size());
    return out;
}

int statementProgress(void *budget)
{
    // SQLite interrupts the running statement when this returns nonzero. Starting from 20000, the
    // 20000th call brings the budget to 0 and still returns 0; the next one makes it negative and
    // stops the statement.
    return --*static_cast<int *>(budget) < 0 ? 1 : 0;
}

} // namespace

// QTest calls the slots in the order they are declared, between initTestCase and cleanupTestCase,
// and all of them share one connection. What an earlier test leaves in the session or the database
// is therefore what mutations() starts from.
class TestFuzzServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<OracleConnection> m_conn;
    // Only run() refills this, so the statements of statementsRunAsWritten and deepNesting
    // together draw on the initial amount.
    int m_budget = kStatementBudget;
    // Ordered by key, so the summary starts with the results and goes on with rising error
    // numbers.
    std::map<int, long long> m_outcomes; // Oracle error number (0: a result) and how often

    // Runs one statement inside a savepoint that is rolled back, so every case
    // meets the same data. Returns what went wrong, or nothing.
    QString run(const QString &sql, const db::ParamValues &params)
    {
        // The savepoint is set on the raw SQLite handle, not through execute(), so it does not
        // pass through the code under test.
        sqlite3 *db = m_conn->handle();
        sqlite3_exec(db, "SAVEPOINT fuzz_case", nullptr, nullptr, nullptr);
        // Each case gets the full budget; what an expensive earlier one used up must not shorten
        // this one.
        m_budget = kStatementBudget;
        QString fault;
        try {
            m_conn->execute(sql, params);
            ++m_outcomes[0];
        } catch (const EDatabaseError &e) {
            // Counted before it is judged, so errors that turn out to be faults appear in the
            // summary as well.
            ++m_outcomes[e.oracleCode()];
            // The only acceptable error has a message starting with ORA- and a positive number.
            // Any other exception caught below is a fault in itself.
            if (!e.message().startsWith(u"ORA-") || e.oracleCode() <= 0)
                fault = QStringLiteral("not an Oracle error: ") + e.message();
        } catch (const korva::Exception &e) {
            fault = e.className() + QStringLiteral(": ") + e.message();
        } catch (const std::exception &e) {
            fault = QStringLiteral("std::exception: ") + QString::fromUtf8(e.what());
        }
        // Reached after a caught exception too. ROLLBACK TO undoes the changes but leaves the
        // savepoint open; without the RELEASE one more would pile up with every case.
        sqlite3_exec(db, "ROLLBACK TO fuzz_case; RELEASE fuzz_case", nullptr, nullptr, nullptr);
        return fault;
    }

    // One case: its own generator, so it can be made again from its number.
    QString runCase(const QStringList &corpus, const db::ParamValues &usual, long long number, QString *input)
    {
        // Set before anything else, so that a crash or hang while the input is still being made is
        // also reported under this number.
        g_case = number;
        // The seed fills the upper 32 bits and the case number the lower ones: seed 1 with case 5
        // gives 0x0000000100000005. Below 2^32 cases, no two pairs share a generator seed.
        Mutator m(corpus, (static_cast<quint64>(g_seed) << 32) ^ static_cast<quint64>(number));
        const QString seed = corpus.at(m.pick(0, static_cast<int>(corpus.size()) - 1));
        db::ParamValues params = usual;
        // One case in four replaces one parameter, drawn from the whole set, whether or not the
        // chosen statement uses it.
        if (m.pick(0, 3) == 0) {
            auto it = params.begin();
            std::advance(it, m.pick(0, static_cast<int>(params.size()) - 1));
            it->second = oddValues().at(m.pick(0, static_cast<int>(oddValues().size()) - 1));
        }
        *input = m.mutate(seed);
        // The caller's input is filled before the statement runs, so it is there for the report
        // whatever the outcome.
        return run(*input, params);
    }

private slots:
    void initTestCase()
    {
        // Text that is not a number gives seed 0, because toUInt returns 0 on failure.
        if (qEnvironmentVariableIsSet("KORVA_FUZZ_SEED")) g_seed = qEnvironmentVariable("KORVA_FUZZ_SEED").toUInt();
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("fuzz.db"));
        {
            // This connection creates and fills the database and is gone at the end of the block;
            // the tests then work on a second one that opens the finished file.
            auto seed = OracleConnection::open(path, OracleConnection::OpenMode::Create);
            oracle::DemoData::seed(seed->handle(), 200, 1);
            oracle::ServerSettings::set(seed->handle(), u(oracle::ServerSettings::RolePassword), u(kRolePassword));
        }
        m_conn = OracleConnection::open(path);
        // SQLite keeps the address of m_budget and calls the handler about every 1000 VM steps, so
        // run() can refill the budget without registering it again.
        sqlite3_progress_handler(m_conn->handle(), 1000, statementProgress, &m_budget);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, reportCrash);
    }

    void cleanupTestCase()
    {
        // From here on a crash is no longer reported as a fuzz case.
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
        m_conn.reset();
    }

    // The corpus runs as written; a fuzz that starts from broken statements
    // would test little but the parser's first error.
    void statementsRunAsWritten()
    {
        // The statements run in corpus order and without the savepoint of run(), so the first
        // failure ends the test and what they change is not rolled back here.
        const db::ParamValues params = usualParams();
        for (const QString &sql : statements()) {
            try {
                m_conn->execute(sql, params);
            } catch (const korva::Exception &e) {
                QFAIL(qPrintable(e.message() + QStringLiteral("\n") + sql));
            }
        }
    }

    // Nesting and chains far deeper than any statement of the module end with
    // ORA-03095 before they can exhaust the stack; moderate depth still runs.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result"); // empty: ORA-03095
        const QString tooDeep;
        QTest::newRow("parentheses") << QString(100000, QLatin1Char('(')) + u("1") + QString(100000, QLatin1Char(')'))
                                     << tooDeep;
        // No parentheses, yet just as deep: + groups to the left, so each further term puts the
        // whole sum before it one level lower in the expression tree.
        QTest::newRow("sum chain") << u("1") + QStringLiteral(" + 1").repeated(100000) << tooDeep;
        QTest::newRow("concatenation chain") << u("'a'") + QStringLiteral(" || 'a'").repeated(100000) << tooDeep;
        QTest::newRow("unary minus") << QStringLiteral("- ").repeated(100000) + u("1") << tooDeep;
        QTest::newRow("function calls") << QStringLiteral("abs(").repeated(100000) + u("1")
                                               + QString(100000, QLatin1Char(')'))
                                        << tooDeep;
        QTest::newRow("scalar sub-selects")
            << QStringLiteral("(SELECT ").repeated(20000) + u("1") + QStringLiteral(" FROM DUAL)").repeated(20000)
            << tooDeep;
        QTest::newRow("case") << QStringLiteral("CASE WHEN 1 = 1 THEN ").repeated(20000) + u("1")
                                     + QStringLiteral(" END").repeated(20000)
                              << tooDeep;
        QTest::newRow("moderate parentheses")
            << QString(60, QLatin1Char('(')) + u("1") + QString(60, QLatin1Char(')')) << u("1");
        // Zero plus sixty ones must give 60, which shows that the chain is evaluated in full and
        // not merely accepted.
        QTest::newRow("moderate chain") << u("0") + QStringLiteral(" + 1").repeated(60) << u("60");
        QTest::newRow("moderate sub-selects")
            << QStringLiteral("(SELECT ").repeated(8) + u("7") + QStringLiteral(" FROM DUAL)").repeated(8) << u("7");
    }

    void deepNesting()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        // Each expression is tried both in the select list and in the WHERE clause, since a depth
        // limit has to hold in either place.
        for (const QString &sql : {u("SELECT ") + expression + u(" v FROM DUAL"),
                                   u("SELECT 1 FROM DUAL WHERE ") + expression + u(" IS NOT NULL")}) {
            try {
                const db::StatementResult r = m_conn->execute(sql, {});
                QVERIFY2(!result.isEmpty(), "a statement nested too deeply ran");
                // Only the first form returns the expression's value; the second selects a
                // constant 1, and for it running without an error is enough.
                if (sql.startsWith(u("SELECT ") + expression)) QCOMPARE(r.rows->value(0, 0).toString(), result);
            } catch (const EDatabaseError &e) {
                QVERIFY2(result.isEmpty(), qPrintable(e.message()));
                // Any other error number fails, even for the rows that are meant to be refused.
                QCOMPARE(e.oracleCode(), 3095);
            }
        }
    }

    void mutations()
    {
        const QStringList corpus = statements();
        const db::ParamValues usual = usualParams();
        // Watches until the function returns, on a failed check as well, when its destructor stops
        // and joins the thread.
        const Watchdog watchdog;
        QStringList faults;
        QString input;
        auto check = [&](long long number) {
            const QString fault = runCase(corpus, usual, number, &input);
            if (fault.isEmpty()) return;
            // The last two texts are filled in by one arg call, so a % followed by a digit inside
            // the SQL is not taken for another placeholder.
            const QString report = QStringLiteral("case %1: %2\n  input: %3").arg(number).arg(fault, printable(input));
            qWarning("fuzz: %s", qPrintable(report));
            // Every fault is logged as it happens, but only the first 20 are kept for the final
            // message, so the fault counts printed below stop at 20.
            if (faults.size() < 20) faults << report;
        };

        long long cases = 0;
        // A single case takes precedence over KORVA_FUZZ_SECONDS, which is then not looked at
        // here.
        if (qEnvironmentVariableIsSet("KORVA_FUZZ_CASE")) {
            const long long number = qEnvironmentVariable("KORVA_FUZZ_CASE").toLongLong();
            check(number);
            // The limit equals kMaxInput, so the input is shown whole and not cut at 400
            // characters.
            qInfo("case %lld input:\n%s", number, qPrintable(printable(input, 1 << 20)));
            cases = 1;
        } else if (const int seconds = qEnvironmentVariableIntValue("KORVA_FUZZ_SECONDS"); seconds > 0) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < seconds * 1000LL) {
                // The time is checked only between cases, so the last one may run past the limit.
                // The numbers start at 0 as in the fixed run, which makes a longer run repeat
                // those cases first.
                check(cases++);
                if (cases % 10000 == 0)
                    qInfo("fuzz: %lld cases, %lld s, %lld faults", cases, t.elapsed() / 1000,
                          static_cast<long long>(faults.size()));
            }
        } else {
            for (; cases < kCases; ++cases) check(cases);
        }
        // Tells the watchdog that no case is running while the summary is made.
        g_case = -1;
        QStringList outcomes;
        // Numbers are padded to five digits, so 3095 is listed as ORA-03095.
        for (const auto &[code, count] : m_outcomes)
            outcomes << (code ? QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0')) : QStringLiteral("result"))
                            + QStringLiteral(" %1").arg(count);
        // Printed before the check below, which leaves the function when there are faults.
        qInfo("fuzz: %lld cases of seed %u, %lld faults; outcomes: %s", cases, g_seed,
              static_cast<long long>(faults.size()), qPrintable(outcomes.join(QStringLiteral(", "))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        // The server still answers after all of it.
        QCOMPARE(m_conn->execute(u("SELECT 1 + 1 FROM DUAL"), {}).rows->value(0, 0).toInt(), 2);
    }
};

// The timeout has to be in the environment before qExec starts the tests. It is given in
// milliseconds with ten minutes to spare: KORVA_FUZZ_SECONDS=1800 gives 2,400,000. A value already
// set by the caller is kept.
int main(int argc, char **argv)
{
    // A long run outlasts QTest's five minutes per test function.
    if (const int seconds = qEnvironmentVariableIntValue("KORVA_FUZZ_SECONDS");
        seconds > 0 && !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((seconds + 600) * 1000LL));
    QCoreApplication app(argc, argv);
    TestFuzzServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fuzz_server.moc"
