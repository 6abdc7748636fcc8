#include "report/U_RPalletProducao.h"
#include "controls/NumEdit.h"
#include "core/Convert.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/PalletLookups.h"
#include "report/PalletReportLayouts.h"
#include "report/ReportQueries.h"
#include "session/U_Library.h"
#include "ui/Application.h"
#include "ui/DBLookupComboBox.h"
#include "ui/DateEdit.h"
#include "ui/DialogService.h"
#include "ui/LongQueryWatch.h"
#include "ui/Look.h"
#include "ui/RadioGroup.h"
#include "ui/SpeedButton.h"

namespace korva::report {

namespace {

using session::BuscaValorCampo;

// Height of the base window's tool-bar strip: the panel's positions are the
// window's, its controls live in the client area below the strip.
constexpr int kToolBarHeight = 37;

const QString kTodas = QStringLiteral("<Todas>");
const QString kTodos = QStringLiteral("<Todos>");

// The lookup dialog's "Contendo" and "Iniciado" operators.
constexpr int kContendo = 3;
constexpr int kIniciado = 1;

QString text(const Variant &v)
{
    return v.isNullOrEmpty() ? QString() : v.toString();
}

} // namespace

TF_RPalletProducao::TF_RPalletProducao(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RPalletProducao"));
    setWindowTitle(QStringLiteral("Relatório de Pallets e Produção"));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(572, 536);

    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(session::DataBaseAlias());
    Q_Empresa->setSql({
        QStringLiteral(" SELECT E.CODIGO_EMPRESA,"),
        QStringLiteral("        to_char(codigo_empresa,'900')||' - '||razao_social \"RAZAO_SOCIAL\""),
        QStringLiteral("   FROM KORVA_FIS.EMPRESA  E"),
        QStringLiteral("  WHERE codigo_empresa IN (SELECT ep.codigo_empresa FROM korva.empresas_permitidas ep)"),
        QString(),
        QStringLiteral(" UNION ALL"),
        QString(),
        QStringLiteral("  SELECT 0,'<Todas>'"),
        QStringLiteral("    FROM dual"),
        QString(),
        QStringLiteral("ORDER BY 1"),
    });
    DS_Empresa = new db::DataSource(this);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa->setDataSet(Q_Empresa);

    auto reportQuery = [this](const char *name, const QStringList &sql) {
        auto *q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        q->setDatabaseName(session::DataBaseAlias());
        q->setSql(sql);
        return q;
    };
    Q_Relatorio = reportQuery("Q_Relatorio", {});
    Q_RelatorioAna = reportQuery("Q_RelatorioAna", Q_RelatorioAnaText());
    Q_RelatorioSint = reportQuery("Q_RelatorioSint", Q_RelatorioSintText());
    Q_Cabecalho = reportQuery("Q_Cabecalho", {});
    DS_Relatorio = new db::DataSource(this);
    DS_Relatorio->setObjectName(QStringLiteral("DS_Relatorio"));
    DS_Relatorio->setDataSet(Q_Relatorio);
    pp_Relatorio.name = QStringLiteral("pp_Relatorio");
    pp_Relatorio.setDataSource(DS_Relatorio);
    pp_Relatorio.setValuesWhenEmpty(Q_Cabecalho);

    m_layouts = std::make_unique<PalletReportLayouts>(pp_Relatorio);
    m_layouts->chamberTicked = [this] { return cbCamara->isChecked(); };
    m_layouts->palletTicked = [this] { return cbPallet->isChecked(); };
    m_layouts->productTicked = [this] { return cbProduto->isChecked(); };
    m_layouts->companyLogo = [] {
        std::unique_ptr<QImage> logo = session::BuscaLogotipoEmpresa();
        return logo ? *logo : QImage();
    };

    buildPanel();
    buildFilterSetTools();
    connectHandlers();
    B_Visualiza->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    B_Imprime->OnClick = [this](QObject *s) { VisualizaImprime(s); };
    FormCreate(this);
}

TF_RPalletProducao::~TF_RPalletProducao() = default;

reporting::ReportLayout &TF_RPalletProducao::ppRelatorioAna()
{
    return m_layouts->ppRelatorioAna;
}

reporting::ReportLayout &TF_RPalletProducao::ppRelatorioSint()
{
    return m_layouts->ppRelatorioSint;
}

// ---------------------------------------------------------------------------
// The panel's controls, at the window's positions.

void TF_RPalletProducao::buildPanel()
{
    QWidget *area = clientArea();
    auto place = [](QWidget *w, int x, int y, int width, int height) {
        w->setGeometry(x, y - kToolBarHeight, width, height);
    };
    auto checkBox = [&](const char *name, const QString &caption, int y, int width = 121) {
        auto *b = new QCheckBox(caption, area);
        b->setObjectName(QString::fromLatin1(name));
        place(b, 20, y + 2, width, 17);
        ui::fitText(b);
        return b;
    };
    auto numEdit = [&](const char *name, int y) {
        auto *e = new TNumEdit(area);
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(0);
        e->setShowSeparator(false);
        e->setAlignment(taRightJustify);
        e->setValue(0);
        e->setEnabled(false);
        place(e, 142, y, 81, 21);
        return e;
    };
    auto textEdit = [&](const char *name, int y) {
        auto *e = new QLineEdit(QStringLiteral("0"), area);
        e->setObjectName(QString::fromLatin1(name));
        e->setEnabled(false);
        place(e, 142, y, 81, 21);
        return e;
    };
    const QIcon glyph = ui::lookupGlyph();
    auto lookupButton = [&](const char *name, int y) {
        auto *b = new ui::SpeedButton(QString::fromLatin1(name), area);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIcon(glyph);
        b->setEnabled(false);
        place(b, 224, y, 21, 21);
        return b;
    };
    auto description = [&](const char *name, const QString &caption, int y) {
        auto *l = new QLabel(caption, area);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(ui::msSansSerif(11, true));
        ui::setNavy(l);
        l->setEnabled(false);
        place(l, 248, y + 4, 318, 13);
        return l;
    };
    auto dateEdit = [&](const char *name, int x, int y) {
        auto *d = new ui::DateEdit(QString::fromLatin1(name), area);
        d->setEnabled(false);
        place(d, x, y, 105, 21);
        return d;
    };

    Label1 = new QLabel(QStringLiteral("Empresa"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    place(Label1, 20, 80, 100, 13);
    dblEmpresa = new ui::DBLookupComboBox(QStringLiteral("dblEmpresa"), area);
    dblEmpresa->keyField = QStringLiteral("CODIGO_EMPRESA");
    dblEmpresa->listField = QStringLiteral("RAZAO_SOCIAL");
    dblEmpresa->setListSource(DS_Empresa);
    place(dblEmpresa, 142, 77, 424, 21);

    cbCamara = checkBox("cbCamara", QStringLiteral("Câmara"), 103);
    nedtCamara = numEdit("nedtCamara", 103);
    psqCamara = lookupButton("psqCamara", 103);
    lblCamara = description("lblCamara", kTodas, 103);

    cbPallet = checkBox("cbPallet", QStringLiteral("Pallet"), 130);
    nedtPallet = numEdit("nedtPallet", 130);
    psqPallet = lookupButton("psqPallet", 130);
    lblPallet = description("lblPallet", kTodos, 130);

    chEndereco = checkBox("chEndereco", QStringLiteral("Endereço"), 157);
    nedEndereco = numEdit("nedEndereco", 157);
    psqEndereco = lookupButton("psqEndereco", 157);
    LblEndereco = description("LblEndereco", kTodos, 157);

    cbOrdemProducao = checkBox("cbOrdemProducao", QStringLiteral("Ordem de Produção"), 183);
    nedtOrdemProducao = numEdit("nedtOrdemProducao", 183);
    psqOrdemProducao = lookupButton("psqOrdemProducao", 183);
    lblOrdemProducao = description("lblOrdemProducao", kTodas, 183);

    cbProduto = checkBox("cbProduto", QStringLiteral("Produto"), 210);
    edtProduto = textEdit("edtProduto", 210);
    psqProduto = lookupButton("psqProduto", 210);
    lblProduto = description("lblProduto", kTodos, 210);

    cbMix = checkBox("cbMix", QStringLiteral("Mix de Produto"), 236);
    edtMixProduto = textEdit("edtMixProduto", 236);
    btnMix = lookupButton("btnMix", 236);
    lblMixProduto = description("lblMixProduto", kTodos, 236);

    cbDestinoAbate = checkBox("cbDestinoAbate", QStringLiteral("Destino"), 263);
    edtDestino = numEdit("edtDestino", 263);
    btnDestino = lookupButton("btnDestino", 263);
    lblDestino = description("lblDestino", kTodos, 263);

    cbEtiqueta = checkBox("cbEtiqueta", QStringLiteral("Etiqueta"), 290);
    edtEtiqueta = textEdit("edtEtiqueta", 290);

    cbDataProducao = checkBox("cbDataProducao", QStringLiteral("Data"), 317);
    dtProducaoIni = dateEdit("dtProducaoIni", 142, 317);
    dtProducaoFim = dateEdit("dtProducaoFim", 255, 317);
    rdgTipoData = new ui::RadioGroup(QStringLiteral("rdgTipoData"), QStringLiteral("Tipo de Data"),
                                     {QStringLiteral("Produção"), QStringLiteral("Embalagem")}, 2, area);
    rdgTipoData->setItemIndex(0);
    rdgTipoData->setEnabled(false);
    rdgTipoData->setToolTip(QStringLiteral("Produção - Data de Produção impressa na etiqueta; Embalagem - Data da "
                                           "movimentação que a embalagem foi gerada"));
    place(rdgTipoData, 364, 306, 202, 38);

    cbDataAlocacao = checkBox("cbDataAlocacao", QStringLiteral("Data Alocação"), 344);
    dtAlocacaoIni = dateEdit("dtAlocacaoIni", 142, 344);
    dtAlocacaoFim = dateEdit("dtAlocacaoFim", 255, 344);

    cbDataAbate = checkBox("cbDataAbate", QStringLiteral("Data Abate"), 371);
    edtDataAbateIni = dateEdit("edtDataAbateIni", 142, 371);
    edtDataAbateFim = dateEdit("edtDataAbateFim", 255, 371);

    cbExibirDataEmb = checkBox("cbExibirDataEmb", QStringLiteral("Exibir Data e Hora Embalagem"), 400, 300);
    cbExibirDataEmb->setChecked(true);
    cbValidaPalletizacao = checkBox(
        "cbValidaPalletizacao",
        QStringLiteral("Listar somente Linhas de Produto que \"Validam Palletização na Expedição\""), 425, 546);

    rgTipoImpressao = new ui::RadioGroup(QStringLiteral("rgTipoImpressao"), QStringLiteral("Tipo de Impressão"),
                                         {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, 2, area);
    rgTipoImpressao->setItemIndex(0);
    place(rgTipoImpressao, 20, 455, 546, 40);

    // Tab order: the rows top to bottom; lookup buttons never take the focus.
    const QList<QWidget *> order{dblEmpresa,
                                 cbCamara,
                                 nedtCamara,
                                 cbPallet,
                                 nedtPallet,
                                 chEndereco,
                                 nedEndereco,
                                 cbOrdemProducao,
                                 nedtOrdemProducao,
                                 cbProduto,
                                 edtProduto,
                                 cbMix,
                                 edtMixProduto,
                                 cbDestinoAbate,
                                 edtDestino,
                                 cbEtiqueta,
                                 edtEtiqueta,
                                 cbDataProducao,
                                 dtProducaoIni,
                                 dtProducaoFim,
                                 rdgTipoData->button(0),
                                 rdgTipoData->button(1),
                                 cbDataAlocacao,
                                 dtAlocacaoIni,
                                 dtAlocacaoFim,
                                 cbDataAbate,
                                 edtDataAbateIni,
                                 edtDataAbateFim,
                                 cbExibirDataEmb,
                                 cbValidaPalletizacao,
                                 rgTipoImpressao->button(0),
                                 rgTipoImpressao->button(1)};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TF_RPalletProducao::connectHandlers()
{
    // A check box's click handler runs whenever its state changes, by the
    // user's click or by code, through the application's guard.
    auto onClick = [this](QCheckBox *box, void (TF_RPalletProducao::*handler)(QObject *)) {
        connect(box, &QCheckBox::toggled, this, [this, box, handler] { ui::guarded([&] { (this->*handler)(box); }); });
    };
    onClick(cbCamara, &TF_RPalletProducao::cbCamaraClick);
    onClick(cbPallet, &TF_RPalletProducao::cbPalletClick);
    onClick(chEndereco, &TF_RPalletProducao::chEnderecoClick);
    onClick(cbOrdemProducao, &TF_RPalletProducao::cbOrdemProducaoClick);
    onClick(cbProduto, &TF_RPalletProducao::cbProdutoClick);
    onClick(cbMix, &TF_RPalletProducao::cbMixClick);
    onClick(cbDestinoAbate, &TF_RPalletProducao::cbDestinoAbateClick);
    onClick(cbEtiqueta, &TF_RPalletProducao::cbEtiquetaClick);
    onClick(cbDataProducao, &TF_RPalletProducao::cbDataProducaoClick);
    onClick(cbDataAbate, &TF_RPalletProducao::cbDataAbateClick);
    onClick(cbDataAlocacao, &TF_RPalletProducao::cbDataAlocacaoClick);
    onClick(cbExibirDataEmb, &TF_RPalletProducao::cbDataAlocacaoClick);
    onClick(cbValidaPalletizacao, &TF_RPalletProducao::cbDataAlocacaoClick);

    auto onExit = [this](QWidget *field, void (TF_RPalletProducao::*handler)(QObject *)) {
        ui::events(field).OnExit = [this, handler](QObject *s) { (this->*handler)(s); };
    };
    onExit(nedtCamara, &TF_RPalletProducao::nedtCamaraExit);
    onExit(nedtPallet, &TF_RPalletProducao::nedtPalletExit);
    onExit(nedEndereco, &TF_RPalletProducao::nedEnderecoExit);
    onExit(nedtOrdemProducao, &TF_RPalletProducao::nedtOrdemProducaoExit);
    onExit(edtProduto, &TF_RPalletProducao::edtProdutoExit);
    onExit(edtMixProduto, &TF_RPalletProducao::edtMixProdutoExit);
    onExit(edtDestino, &TF_RPalletProducao::edtDestinoExit);
    onExit(edtEtiqueta, &TF_RPalletProducao::edtEtiquetaExit);

    auto onKeyDown = [this](QWidget *field,
                            void (TF_RPalletProducao::*handler)(QObject *, int &, Qt::KeyboardModifiers)) {
        ui::events(field).OnKeyDown = [this, handler](QObject *s, int &key, Qt::KeyboardModifiers shift) {
            (this->*handler)(s, key, shift);
        };
    };
    onKeyDown(nedtCamara, &TF_RPalletProducao::nedtCamaraKeyDown);
    onKeyDown(nedtPallet, &TF_RPalletProducao::nedtPalletKeyDown);
    onKeyDown(nedEndereco, &TF_RPalletProducao::nedEnderecoKeyDown);
    onKeyDown(nedtOrdemProducao, &TF_RPalletProducao::nedtOrdemProducaoKeyDown);
    onKeyDown(edtProduto, &TF_RPalletProducao::edtProdutoKeyDown);
    onKeyDown(edtMixProduto, &TF_RPalletProducao::edtMixProdutoKeyDown);

    psqCamara->OnClick = [this](QObject *s) { psqCamaraClick(s); };
    psqPallet->OnClick = [this](QObject *s) { psqPalletClick(s); };
    psqEndereco->OnClick = [this](QObject *s) { psqEnderecoClick(s); };
    psqOrdemProducao->OnClick = [this](QObject *s) { psqOrdemProducaoClick(s); };
    psqProduto->OnClick = [this](QObject *s) { psqProdutoClick(s); };
    btnMix->OnClick = [this](QObject *s) { btnMixClick(s); };
    btnDestino->OnClick = [this](QObject *s) { btnDestinoClick(s); };
}

void TF_RPalletProducao::FormShow()
{
    TF_Print_Form5::FormShow();
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(session::EmpresaAtual());
    if (!m_filtersRestored) {
        m_filtersRestored = true;
        restoreLastFilters();
    }
}

// ---------------------------------------------------------------------------
// Check boxes.

void TF_RPalletProducao::setRowEnabled(QCheckBox *box, std::initializer_list<QWidget *> controls)
{
    for (QWidget *w : controls) w->setEnabled(box->isChecked());
}

void TF_RPalletProducao::cbCamaraClick(QObject *)
{
    setRowEnabled(cbCamara, {nedtCamara, psqCamara, lblCamara});
    if (cbCamara->isChecked()) return;
    nedtCamara->setValue(0);
    lblCamara->setText(kTodas);
}

void TF_RPalletProducao::cbPalletClick(QObject *)
{
    setRowEnabled(cbPallet, {nedtPallet, psqPallet, lblPallet});
    if (cbPallet->isChecked()) return;
    nedtPallet->setValue(0);
    lblPallet->setText(kTodos);
}

void TF_RPalletProducao::chEnderecoClick(QObject *)
{
    setRowEnabled(chEndereco, {nedEndereco, psqEndereco, LblEndereco});
    if (chEndereco->isChecked()) return;
    nedEndereco->setValue(0);
    LblEndereco->setText(kTodos);
}

void TF_RPalletProducao::cbOrdemProducaoClick(QObject *)
{
    setRowEnabled(cbOrdemProducao, {nedtOrdemProducao, psqOrdemProducao, lblOrdemProducao});
    if (cbOrdemProducao->isChecked()) return;
    nedtOrdemProducao->setValue(0);
    lblOrdemProducao->setText(kTodas);
}

void TF_RPalletProducao::cbProdutoClick(QObject *)
{
    setRowEnabled(cbProduto, {edtProduto, psqProduto, lblProduto});
    if (cbProduto->isChecked()) return;
    edtProduto->setText(QStringLiteral("0"));
    lblProduto->setText(kTodos);
}

void TF_RPalletProducao::cbMixClick(QObject *Sender)
{
    setRowEnabled(cbMix, {edtMixProduto, btnMix, lblMixProduto});
    if (cbMix->isChecked()) return;
    edtMixProduto->setText(QStringLiteral("0"));
    edtMixProdutoExit(Sender); // does nothing while unticked: the label keeps its caption
}

void TF_RPalletProducao::cbDestinoAbateClick(QObject *Sender)
{
    setRowEnabled(cbDestinoAbate, {edtDestino, btnDestino, lblDestino});
    if (cbDestinoAbate->isChecked()) return;
    edtDestino->setText(QStringLiteral("0"));
    edtDestinoExit(Sender); // value 0: the label reads "<Todos>"
}

void TF_RPalletProducao::cbEtiquetaClick(QObject *)
{
    setRowEnabled(cbEtiqueta, {edtEtiqueta});
    if (!cbEtiqueta->isChecked()) edtEtiqueta->setText(QStringLiteral("0"));
}

void TF_RPalletProducao::cbDataProducaoClick(QObject *)
{
    setRowEnabled(cbDataProducao, {dtProducaoIni, dtProducaoFim, rdgTipoData});
    rdgTipoData->setItemIndex(0);
}

void TF_RPalletProducao::cbDataAlocacaoClick(QObject *)
{
    // Shared by the two options, whose state is only read when the report runs.
    setRowEnabled(cbDataAlocacao, {dtAlocacaoIni, dtAlocacaoFim});
}

void TF_RPalletProducao::cbDataAbateClick(QObject *)
{
    setRowEnabled(cbDataAbate, {edtDataAbateIni, edtDataAbateFim});
}

// ---------------------------------------------------------------------------
// Exit checks: the description of the typed code, from the server.

QString TF_RPalletProducao::describeCode(const QString &option, const QString &code)
{
    auto find = [](const QString &table, const QString &field, const QString &key, const Variant &value,
                   const QString &condition = QString()) {
        return text(BuscaValorCampo(table, field, key, condition, value));
    };
    if (option == u"camara")
        return find(QStringLiteral("KORVA_MAT.CAMARA"), QStringLiteral("descricao"), QStringLiteral("codigo_CAMARA"),
                    Variant::fromDouble(code.toDouble()));
    if (option == u"pallet")
        return find(QStringLiteral("KORVA_PCP.PALLET"), QStringLiteral("id_pallet"), QStringLiteral("ID_PALLET"),
                    Variant::fromDouble(code.toDouble()));
    if (option == u"ordem-producao")
        return find(QStringLiteral("KORVA_PCP.TABELA_PCP"), QStringLiteral("descricao"),
                    QStringLiteral("ID_TABELA_PCP"), Variant::fromDouble(code.toDouble()));
    if (option == u"produto")
        return find(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("descricao"), QStringLiteral("CODIGO_PRODUTO"),
                    Variant::fromString(code));
    if (option == u"mix")
        // A text that is no number raises the conversion error.
        return find(QStringLiteral("KORVA_VEN.PRODUTO_MIX"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("ID_PRODUTO_MIX"), Variant::fromDouble(strToFloat(code)));
    if (option == u"destino")
        return find(QStringLiteral("korva_fis.pais p "), QStringLiteral("p.descricao"), QStringLiteral("p.codigo_pais"),
                    Variant::fromDouble(code.toDouble()),
                    QStringLiteral("exists (select 1                            from korva_ven.ordem_venda ov        "
                                   "        where ov.pais_destino  = p.id_pais )"));
    if (option != u"endereco") return QString();
    if (nedtCamara->Value() == 0) {
        // Any chamber: the first address whose search code (or identifier) it is.
        return find(QStringLiteral("KORVA_MAT.ENDERECO_ALMOXARIFADO"), QStringLiteral("DESCRICAO"),
                    QStringLiteral("NVL(BUSCA, ID_ENDERECO_ALMOXARIFADO)"), Variant::fromString(code));
    }
    db::Query q;
    q.setDatabaseName(session::DataBaseAlias());
    q.setSql({QStringLiteral("select e.descricao "), QStringLiteral(" from  korva_mat.endereco_almoxarifado e "),
              QStringLiteral("      ,korva_mat.camara c "),
              QStringLiteral(" where nvl(e.busca, e.id_endereco_almoxarifado) = :endereco "),
              QStringLiteral(" and c.codigo_camara  = :camara "),
              QStringLiteral(" and e.id_camara  = c.id_camara(+)")});
    q.paramByName(QStringLiteral("endereco")).setAsFloat(code.toDouble());
    q.paramByName(QStringLiteral("camara")).setAsFloat(nedtCamara->Value());
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("descricao")).asString();
}

namespace {

QString wholeText(const TNumEdit *edit)
{
    return QString::number(edit->Value(), 'f', 0);
}

} // namespace

void TF_RPalletProducao::nedtCamaraExit(QObject *)
{
    lblCamara->setText(nedtCamara->Value() != 0 ? describeCode(QStringLiteral("camara"), wholeText(nedtCamara))
                                                : kTodas);
}

void TF_RPalletProducao::nedtPalletExit(QObject *)
{
    lblPallet->setText(nedtPallet->Value() != 0 ? describeCode(QStringLiteral("pallet"), wholeText(nedtPallet))
                                                : kTodos);
}

void TF_RPalletProducao::nedtOrdemProducaoExit(QObject *)
{
    lblOrdemProducao->setText(nedtOrdemProducao->Value() != 0
                                  ? describeCode(QStringLiteral("ordem-producao"), wholeText(nedtOrdemProducao))
                                  : kTodas);
}

void TF_RPalletProducao::edtProdutoExit(QObject *)
{
    if (edtProduto->text().trimmed().isEmpty()) edtProduto->setText(QStringLiteral("0"));
    const QString code = edtProduto->text().trimmed();
    lblProduto->setText(code != u"0" ? describeCode(QStringLiteral("produto"), code) : kTodos);
}

void TF_RPalletProducao::edtEtiquetaExit(QObject *)
{
    if (edtEtiqueta->text().trimmed().isEmpty()) edtEtiqueta->setText(QStringLiteral("0"));
}

void TF_RPalletProducao::nedEnderecoExit(QObject *)
{
    if (nedEndereco->text().trimmed().isEmpty()) nedEndereco->setText(QStringLiteral("0"));
    const QString code = nedEndereco->text().trimmed();
    LblEndereco->setText(code == u"0" ? kTodos : describeCode(QStringLiteral("endereco"), code));
}

void TF_RPalletProducao::edtMixProdutoExit(QObject *)
{
    if (!cbMix->isChecked()) return;
    if (edtMixProduto->text().isEmpty()) {
        lblMixProduto->clear();
        return;
    }
    const QString found = describeCode(QStringLiteral("mix"), edtMixProduto->text());
    if (found.isEmpty()) {
        ui::DialogService::instance().warning(
            QStringLiteral("Mix de Produto não encontrado ou não cadastrado no sistema!"), this);
        edtMixProduto->clear();
        lblMixProduto->clear();
        return;
    }
    lblMixProduto->setText(found);
}

void TF_RPalletProducao::edtDestinoExit(QObject *)
{
    if (edtDestino->Value() == 0) {
        lblDestino->setText(kTodos);
        return;
    }
    const QString found = describeCode(QStringLiteral("destino"), wholeText(edtDestino));
    if (found.isEmpty()) {
        ui::DialogService::instance().warning(QStringLiteral("Destino não encontrado no Sistema!"), this);
        lblDestino->clear();
        edtDestino->clear();
        edtDestino->setFocus(Qt::OtherFocusReason);
        throw EAbort(); // stops the action under way (a Visualiza click included)
    }
    lblDestino->setText(found);
}

// ---------------------------------------------------------------------------
// F3 and the lookup buttons.

void TF_RPalletProducao::f3(QWidget *, ui::SpeedButton *button, int &key)
{
    if (key == Qt::Key_F3 && button->isEnabled()) button->Click();
}

void TF_RPalletProducao::nedtCamaraKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), psqCamara, k);
}
void TF_RPalletProducao::nedtPalletKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), psqPallet, k);
}
void TF_RPalletProducao::nedEnderecoKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), psqEndereco, k);
}
void TF_RPalletProducao::nedtOrdemProducaoKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), psqOrdemProducao, k);
}
void TF_RPalletProducao::edtProdutoKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), psqProduto, k);
}
void TF_RPalletProducao::edtMixProdutoKeyDown(QObject *s, int &k, Qt::KeyboardModifiers)
{
    f3(qobject_cast<QWidget *>(s), btnMix, k);
}

// Opens the lookup dialog with the statement; a chosen row's first column goes
// into the field, whose exit check then runs with the button as sender.
void TF_RPalletProducao::lookupCode(QWidget *field, ui::SpeedButton *button, const QString &sql, int defaultOperator,
                                    bool focusFieldFirst, bool asText)
{
    if (focusFieldFirst) setActiveControl(field);
    if (!lookup::F_PesquisaGlobal5) throw korva::Exception(QStringLiteral("O diálogo de pesquisa não foi criado."));
    const Variant chosen = lookup::F_PesquisaGlobal5->Open(sql, 1, 2, defaultOperator, lookup::pgWordSearch, QString());
    if (chosen.isNullOrEmpty()) return;
    auto *num = qobject_cast<TNumEdit *>(field);
    if (num && !asText) num->setValue(chosen.toDouble());
    else if (auto *edit = qobject_cast<QLineEdit *>(field)) edit->setText(chosen.toString());
    if (const ui::ControlEvents *ev = ui::findEvents(field); ev && ev->OnExit) ev->OnExit(button);
}

bool TF_RPalletProducao::companyChosen() const
{
    const Variant key = dblEmpresa->keyValue();
    return !key.isNullOrEmpty() && key.toDouble() != 0;
}

QString TF_RPalletProducao::companyText() const
{
    return text(dblEmpresa->keyValue());
}

void TF_RPalletProducao::psqCamaraClick(QObject *)
{
    lookupCode(nedtCamara, psqCamara, PalletLookups::camara(), kContendo, true);
}

void TF_RPalletProducao::psqPalletClick(QObject *)
{
    lookupCode(nedtPallet, psqPallet, PalletLookups::pallet(nedtCamara->Value()), kContendo, true);
}

void TF_RPalletProducao::psqEnderecoClick(QObject *)
{
    lookupCode(nedEndereco, psqEndereco, PalletLookups::endereco(nedtCamara->Value()), kContendo, false, true);
}

void TF_RPalletProducao::psqOrdemProducaoClick(QObject *)
{
    lookupCode(nedtOrdemProducao, psqOrdemProducao,
               PalletLookups::ordemProducao(edtProduto->text(), dblEmpresa->keyValue()), kContendo, true);
}

void TF_RPalletProducao::psqProdutoClick(QObject *)
{
    lookupCode(edtProduto, psqProduto, PalletLookups::produto(nedtOrdemProducao->Value(), dblEmpresa->keyValue()),
               kContendo, true);
}

void TF_RPalletProducao::btnMixClick(QObject *)
{
    lookupCode(edtMixProduto, btnMix, PalletLookups::mix(), kIniciado, false);
}

void TF_RPalletProducao::btnDestinoClick(QObject *)
{
    lookupCode(edtDestino, btnDestino, PalletLookups::destino(), kIniciado, false);
}

// ---------------------------------------------------------------------------
// The report run.

void TF_RPalletProducao::VisualizaImprime(QObject *Sender)
{
    checkDateFilters();
    if (edtMixProduto->text().isEmpty()) edtMixProduto->setText(QStringLiteral("0"));
    fillProductList();
    Q_Relatorio->close();
    reporting::ReportLayout &report = chooseReport();
    bindParameters();
    {
        // A long query shows its time and can be cancelled; a cancel ends the run silently.
        ui::LongQueryWatch watch(this);
        watch.run([this] { Q_Relatorio->open(); });
    }
    rememberFilters();
    openHeaderValuesWhenEmpty();
    printReport(Sender, report);
    Q_Relatorio->close();
    Q_Cabecalho->close();
}

// A report that finds nothing still heads its page with the filters as
// chosen: the header's values, computed from the same parameters.
void TF_RPalletProducao::openHeaderValuesWhenEmpty()
{
    Q_Cabecalho->close();
    if (Q_Relatorio->recordCount() > 0) return;
    Q_Cabecalho->setSql(headerValuesText(Q_Relatorio->sql()));
    for (int i = 0; i < Q_Cabecalho->paramCount(); ++i) {
        db::Param &p = Q_Cabecalho->params().at(i);
        if (const db::Param *given = Q_Relatorio->params().findParam(p.name())) p.setValue(given->value());
    }
    Q_Cabecalho->open();
}

void TF_RPalletProducao::fillProductList()
{
    session::LimpaClausula(4);
    if (cbMix->isChecked() && edtMixProduto->text() != u"0") {
        db::Query items;
        items.setDatabaseName(session::DataBaseAlias());
        items.setSql(
            {QStringLiteral("SELECT SEQUENCIAL_PRODUTO "), QStringLiteral("  FROM KORVA_VEN.PRODUTO_MIX_ITEM "),
             QStringLiteral(" WHERE ID_PRODUTO_MIX = DECODE(:ID_PRODUTO_MIX, 0, ID_PRODUTO_MIX, :ID_PRODUTO_MIX)")});
        items.paramByName(QStringLiteral("ID_PRODUTO_MIX")).setAsFloat(strToFloat(edtMixProduto->text()));
        items.open();
        for (items.first(); !items.eof(); items.next())
            session::GravaClausula(
                4, Variant::fromDouble(items.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat()));
        return;
    }
    session::GravaClausula(4, Variant::fromByte(0));
}

reporting::ReportLayout &TF_RPalletProducao::chooseReport()
{
    const bool analytic = rgTipoImpressao->ItemIndex() == 0;
    Q_Relatorio->setSql(analytic ? Q_RelatorioAna->sql() : Q_RelatorioSint->sql());
    return analytic ? ppRelatorioAna() : ppRelatorioSint();
}

// A ticked date filter needs both of its dates, the first not after the
// second: an empty date or a reversed range stops the run before anything is
// sent, with a warning that names the filter and the focus in the field (a
// report over a missing or empty range is never what the user meant).
void TF_RPalletProducao::checkDateFilters()
{
    const struct {
        QCheckBox *box;
        ui::DateEdit *ini, *fim;
    } filters[] = {{cbDataProducao, dtProducaoIni, dtProducaoFim},
                   {cbDataAlocacao, dtAlocacaoIni, dtAlocacaoFim},
                   {cbDataAbate, edtDataAbateIni, edtDataAbateFim}};
    for (const auto &f : filters) {
        if (!f.box->isChecked()) continue;
        for (ui::DateEdit *edit : {f.ini, f.fim}) {
            if (edit->date()) continue; // an impossible date raises its conversion error
            ui::DialogService::instance().warning(
                QStringLiteral("Informe a data %1 do filtro \"%2\".")
                    .arg(edit == f.ini ? QStringLiteral("inicial") : QStringLiteral("final"), f.box->text()),
                this);
            setActiveControl(edit);
            throw EAbort();
        }
        if (f.ini->date()->days() > f.fim->date()->days()) {
            ui::DialogService::instance().warning(
                QStringLiteral("A data inicial do filtro \"%1\" é posterior à data final.").arg(f.box->text()), this);
            setActiveControl(f.ini);
            throw EAbort();
        }
    }
}

// Dates are bound without time of day; those of an unticked filter are not
// read and go as null.
void TF_RPalletProducao::bindDateRange(const QString &iniName, const QString &fimName, ui::DateEdit *ini,
                                       ui::DateEdit *fim, bool read)
{
    for (const auto &[edit, name] : {std::pair{ini, &iniName}, std::pair{fim, &fimName}}) {
        db::Param &p = Q_Relatorio->paramByName(*name);
        const std::optional<DateTime> d = read ? edit->date() : std::nullopt;
        if (d) p.setAsDate(*d);
        else p.clear();
    }
}

void TF_RPalletProducao::bindParameters()
{
    db::Query &q = *Q_Relatorio;
    auto param = [&q](const char *name) -> db::Param & { return q.paramByName(QString::fromLatin1(name)); };
    param("codigo_empresa").setAsFloat(dblEmpresa->keyValue().isNullOrEmpty() ? 0 : dblEmpresa->keyValue().toDouble());
    param("id_pallet").setAsFloat(nedtPallet->Value());
    param("codigo_camara").setAsFloat(nedtCamara->Value());
    param("id_tabela_pcp").setAsFloat(nedtOrdemProducao->Value());
    param("codigo_produto").setAsString(edtProduto->text());
    param("numero_caixa").setAsString(edtEtiqueta->text());
    param("ID_ENDERECO_ALMOXARIFADO").setAsFloat(nedEndereco->Value());
    const bool byDate = cbDataProducao->isChecked();
    bindDateRange(QStringLiteral("data_producao_ini"), QStringLiteral("data_producao_fim"), dtProducaoIni,
                  dtProducaoFim, byDate);
    bindDateRange(QStringLiteral("data_alocacao_ini"), QStringLiteral("data_alocacao_fim"), dtAlocacaoIni,
                  dtAlocacaoFim, cbDataAlocacao->isChecked());

    QString producao = QStringLiteral("N"), etiqueta = QStringLiteral("N");
    if (byDate) {
        const bool packing = rdgTipoData->ItemIndex() == 1;
        (packing ? etiqueta : producao) = QStringLiteral("S");
        auto setCaption = [this](const QString &label, const QString &caption) {
            if (auto *l = ppRelatorioAna().element<reporting::Label>(label)) l->text = caption;
            if (auto *l = ppRelatorioSint().element<reporting::Label>(label)) l->text = caption;
        };
        setCaption(QStringLiteral("ppLabel23"),
                   packing ? QStringLiteral("Data da Etiqueta:") : QStringLiteral("Data da Produção:"));
        setCaption(QStringLiteral("ppLabel40"),
                   packing ? QStringLiteral("Data da Etiqueta:") : QStringLiteral("Data de Produção:"));
    }
    param("data_producao").setAsString(producao);
    param("data_etiqueta").setAsString(etiqueta);
    param("data_alocacao").setAsString(cbDataAlocacao->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    param("valida_palletizacao").setAsFloat(cbValidaPalletizacao->isChecked() ? 1 : 0);
    param("data_abate").setAsString(cbDataAbate->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    bindDateRange(QStringLiteral("data_abate_ini"), QStringLiteral("data_abate_fim"), edtDataAbateIni, edtDataAbateFim,
                  cbDataAbate->isChecked());
    param("codigo_pais").setAsFloat(edtDestino->Value());
    param("cabecalho_mix").setAsString(edtMixProduto->text() + QStringLiteral(" - ") + lblMixProduto->text());
}

void TF_RPalletProducao::printReport(QObject *Sender, reporting::ReportLayout &report)
{
    m_layouts->setPackingDateShown(cbExibirDataEmb->isChecked());
    if (Sender == B_Imprime) {
        report.output.allowPrintToFile = true;
        report.setDeviceType(reporting::DeviceType::Printer);
        report.print(this); // a cancelled print dialog prints nothing and says nothing
        return;
    }
    if (!pdfOutputFile.isEmpty() || !xlsxOutputFile.isEmpty() || !xlsxPlanoOutputFile.isEmpty()
        || !csvOutputFile.isEmpty()) {
        writeOutputFiles(report);
        return;
    }
    report.setDeviceType(reporting::DeviceType::Screen);
    Preview(Sender, report);
}

void TF_RPalletProducao::writeOutputFiles(reporting::ReportLayout &report)
{
    if (!pdfOutputFile.isEmpty()) {
        report.setDeviceType(reporting::DeviceType::PdfFile);
        report.output.outputFileName = pdfOutputFile;
        report.output.showPrintDialog = false;
        report.print(this);
    }
    if (!xlsxOutputFile.isEmpty()) m_layouts->writeGroupedSheet(report, xlsxOutputFile);
    const QList<TColunaExportacao> colunas = m_layouts->colunasDetalhe(report);
    // The spreadsheet export shows its own failure message.
    if (!xlsxPlanoOutputFile.isEmpty() && !exportar_excel_colunas(*Q_Relatorio, colunas, xlsxPlanoOutputFile))
        throw EAbort();
    if (!csvOutputFile.isEmpty()) exportar_csv_colunas(*Q_Relatorio, colunas, csvOutputFile);
    // Nobody looks at the page: the files are written, and the run says so.
    if (Q_Relatorio->recordCount() == 0)
        ui::DialogService::instance().information(PalletReportLayouts::nothingFound(), this);
}

} // namespace korva::report
