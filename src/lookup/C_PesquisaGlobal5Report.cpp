/*
 * Lets the user pick one row or mark several in a modal list and returns the answer as texts. Open
 * wraps openLookup, which opens the caller's SQL once to learn its fields, checks them, binds them
 * to column slots and shows the dialog; FormShow then runs the first search. A search starts again
 * from the caller's SQL, adds the criterion and the status condition and reopens the query, whose
 * after-open handler binds the new fields. The parameters and the open query both have to last
 * until resultList has read the answer.
 */
#include "lookup/C_PesquisaGlobal5Report.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/PopupMenu.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace korva::lookup {

namespace {

const QString kSel = QStringLiteral("SEL");
const QString kAtivo = QStringLiteral("ATIVO");
const QColor kSelectedRow(10, 36, 106);
// Best fit reads at most this many rows, as a grid measures what it shows.
constexpr int kBestFitRows = 1000;
constexpr int kCheckBoxColumnWidth = 41;

// A 1-based position held in a variant; -1 when it holds none.
int position(const Variant &v)
{
    if (v.isNullOrEmpty()) return -1;
    // Text that is no number counts as no position, the same as an unset value; openLookup refuses
    // the resulting -1 as a result field.
    try {
        return v.toInt();
    } catch (const Exception &) {
        return -1;
    }
}

// The list's cells: the current row white on dark blue, inactive rows red,
// the others black.
class StatusColours : public QStyledItemDelegate {
public:
    explicit StatusColours(const TF_PesquisaGlobal5Report *form) : QStyledItemDelegate(nullptr), m_form(form) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call comes first: it may set the text colour from the model's foreground role
        // and would otherwise overwrite the status colour.
        QStyledItemDelegate::initStyleOption(option, index);
        option->palette.setColor(QPalette::Text, m_form->isInactiveRow(index.row()) ? Qt::red : Qt::black);
        option->palette.setColor(QPalette::Highlight, kSelectedRow);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }

private:
    // Not owned. Painting reads the form's current state through it, so the form must outlive the
    // delegate's last use.
    const TF_PesquisaGlobal5Report *m_form;
};

// A glyph of the selection commands: a check box all marked, clear, or half
// marked (for the inversion), as the style draws it.
QIcon checkBoxGlyph(QStyle *style, QStyle::StateFlag state)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before the style draws the box inside
    // a one-pixel margin.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(1, 1, 14, 14);
    option.state = QStyle::State_Enabled | state;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return QIcon(pixmap);
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : WordSearchForm(QStringLiteral("F_PesquisaGlobal5Report"), QSize(526, 380), LookupStatement::operators(), parent)
{
    B_Localiza = addLocalizaButton([this](QObject *s) { B_LocalizaClick(s); });

    // search bar: field, operator and text over the status boxes; the case modes on the right
    Panel1 = panel(QStringLiteral("Panel1"), this);
    // Panel5 takes 35 of these 57 pixels, which leaves 22 for the status boxes below it.
    Panel1->setFixedHeight(57);
    Panel4 = panel(QStringLiteral("Panel4"), Panel1);
    Panel5 = panel(QStringLiteral("Panel5"), Panel4);
    Panel5->setFixedHeight(35);
    auto *criterion = new QHBoxLayout(Panel5);
    criterion->setContentsMargins(6, 4, 6, 4);
    criterion->addWidget(ComboBox1);
    criterion->addWidget(ComboBox2);
    criterion->addWidget(Word_Search);
    criterion->addStretch(1);
    pnlAtivo = panel(QStringLiteral("pnlAtivo"), Panel4);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *status = new QHBoxLayout(pnlAtivo);
    status->setContentsMargins(6, 0, 6, 0);
    status->addWidget(chkAtivos);
    status->addWidget(chkInativos);
    status->addStretch(1);
    auto *left = new QVBoxLayout(Panel4);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(Panel5);
    left->addWidget(pnlAtivo);
    Panel3 = panel(QStringLiteral("Panel3"), Panel1);
    Panel3->setFixedWidth(87);
    auto *cases = new QVBoxLayout(Panel3);
    cases->setContentsMargins(2, 2, 2, 2);
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(Panel4, 1);
    bar->addWidget(Panel3);
    clientLayout()->addWidget(Panel1);
    // Bound to clicked and not to toggled: FormShow sets both boxes with setChecked, which does
    // not emit clicked, so resetting them starts no extra searches.
    auto clicked = [this](QCheckBox *box) {
        connect(box, &QCheckBox::clicked, this, [this, box] { ui::guarded([this, box] { chkAtivosClick(box); }); });
    };
    clicked(chkAtivos);
    clicked(chkInativos);

    // menus: the form's and the grid's, and the search box's own
    createPopupMenu1(QStringLiteral("&Localizar"), [this](QObject *s) { B_LocalizaClick(s); });
    setPopupMenu(PopupMenu1);
    createPopupMenu2(Word_Search, QStringLiteral("Localizar"), [this](QObject *s) { Localizar1Click(s); });

    // the list; the marks stay in the query's cache
    Query->setCachedUpdates(true);
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });
    cxGrid1 = createGrid(QStringLiteral("cxGrid1"));
    cxGrid1->setSortableByTitle(true); // the order shown only: the answer follows the query's order
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setTitleAlignment(Qt::AlignCenter);
    QPalette pal = cxGrid1->palette();
    // The Inactive group is set too, so the current row keeps its colours while another window is
    // active.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, kSelectedRow);
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(pal);
    cxGrid1->setItemDelegate(new StatusColours(this));
    // setItemDelegate takes no ownership; making the grid the parent gets the delegate deleted
    // with it.
    cxGrid1->itemDelegate()->setParent(cxGrid1);
    cxGrid1->OnDblClick = [this](QObject *s) { cxGrid1DblClick(s); };
    clientLayout()->addWidget(cxGrid1, 1);

    // selection commands at the bottom
    pnlMultiplasSelecao = panel(QStringLiteral("pnlMultiplasSelecao"), this);
    pnlMultiplasSelecao->setFixedHeight(25);
    auto *commands = new QHBoxLayout(pnlMultiplasSelecao);
    commands->setContentsMargins(2, 0, 2, 0);
    commands->setSpacing(2);
    auto command = [&](const QString &name, const QString &hint, QStyle::StateFlag glyph,
                       void (TF_PesquisaGlobal5Report::*handler)(QObject *)) {
        auto *b = new ui::SpeedButton(name, pnlMultiplasSelecao);
        b->setFixedSize(28, 25);
        b->setAutoRaise(true);
        b->setIcon(checkBoxGlyph(style(), glyph));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(hint);
        // The handler is captured by value because this lambda runs long after the constructor's
        // locals are gone.
        b->OnClick = [this, handler](QObject *s) { (this->*handler)(s); };
        commands->addWidget(b);
        return b;
    };
    b_SelecionarTodos = command(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"),
                                QStyle::State_On, &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    b_DesmarcarTodos = command(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), QStyle::State_Off,
                               &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    b_InverterSelecao = command(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"),
                                QStyle::State_NoChange, &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    commands->addStretch(1);
    clientLayout()->addWidget(pnlMultiplasSelecao);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::InicializaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        // The answer is copied out as texts before the query closes, since resultList reads it
        // from the open rows.
        std::unique_ptr<QStringList> result = openLookup();
        Query->close();
        return result;
    } catch (...) {
        // Cancelling resets the parameters in done and accepting resets them in openLookup; this
        // covers exceptions, such as a query refused for its fields.
        InicializaParametros();
        Query->close();
        throw;
    }
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::openLookup()
{
    // A reference to the member: after a cancelled ShowModal it already shows the defaults that
    // done put back.
    TParametrosPesquisa &p = parametrosPesquisa;
    m_multi = p.utilizaMultiplasSelecao;
    m_statusField = -1;
    m_statusName.clear();
    // Zero slots make the bindFields call during the base opening hide all fields; the call
    // further down shows them once the real number is known.
    m_shownSlots = 0;
    m_bestFit.clear();
    pnlMultiplasSelecao->setVisible(m_multi);
    // A provisional guess, as the text match also hits words such as INATIVO. The check of the
    // field names below drops the filter again when no field is called ATIVO.
    const bool statusDetected = p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(kAtivo);
    if (statusDetected) p.nomeCampoAtivo = kAtivo;
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
    // Hiding the boxes does not switch the filter off: the panel still counts as shown, and
    // FormShow leaves "Ativos" checked, so the list is held to active rows.
    chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
    chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

    AbreConsultaBase();
    Pesquisar1->setEnabled(true);

    const QStringList names = Query->fieldNames();
    // Without SEL, slot 0 stays unused and field i moves to slot i + 1, so ten fields already
    // reach the last slot, 10; with SEL eleven fit.
    const int maxFields = m_multi ? kSlots : kSlots - 1;
    if (names.size() > maxFields)
        throw Exception(QStringLiteral("A consulta da pesquisa tem %1 campos; a lista mostra no máximo %2.")
                            .arg(names.size())
                            .arg(maxFields));
    int sel = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString upper = names[i].toUpper();
        if (!p.nomeCampoAtivo.isEmpty() && upper == p.nomeCampoAtivo.toUpper()) {
            m_statusField = i;
            m_statusName = names[i];
        }
        if (m_multi && upper == kSel) sel = i;
    }
    if (m_multi && sel != 0)
        throw Exception(
            QStringLiteral("A consulta da pesquisa com seleção múltipla deve ter SEL como primeiro campo."));
    if (m_multi) {
        // Counted with SEL as 0, so it is directly a field index: with SEL, CODIGO, NOME the valid
        // values are 0 to 2. resultList relies on this check and does not repeat it.
        const int resultField = position(p.ResultField);
        if (resultField < 0 || resultField >= names.size())
            throw Exception(QStringLiteral("A consulta da pesquisa não tem o campo de resultado %1.")
                                .arg(p.ResultField.isNullOrEmpty() ? QString() : p.ResultField.toString()));
    }
    // isHidden reports the explicit setting even before the dialog is on screen, when isVisible
    // would still be false.
    if (!pnlAtivo->isHidden() && m_statusField < 0) {
        // "ATIVO" found only in the text (a table, another word): no status filter.
        if (!statusDetected)
            throw Exception(
                QStringLiteral("A consulta da pesquisa não tem o campo de situação \"%1\".").arg(p.nomeCampoAtivo));
        p.nomeCampoAtivo.clear();
        pnlAtivo->hide();
    }

    fillFieldList(names);
    // The entry index equals the field index only while the list is complete, so the status field
    // goes before SEL is removed further down.
    if (m_statusField >= 0) ComboBox1->removeItem(m_statusField);
    // SEL, CODIGO, NOME, ATIVO leaves 3 entries and 3 slots: 0 to 2 show and ATIVO in slot 3 is
    // hidden. Without SEL, 2 entries remain and the added 1 accounts for the empty slot 0, so
    // CODIGO and NOME show in slots 1 and 2.
    m_shownSlots = m_multi ? ComboBox1->count() : ComboBox1->count() + 1;
    if (m_multi) cxGrid1->setCheckBoxField(names.first(), QStringLiteral("1"), QStringLiteral("0"), QString());
    else cxGrid1->removeCheckBoxField(kSel);
    const bool sharedWidth = ComboBox1->count() <= 3;
    cxGrid1->horizontalHeader()->setSectionResizeMode(sharedWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    // Has to come before bindFields, which applies the measured widths.
    if (!sharedWidth) measureBestFit();
    bindFields();
    // SEL was needed for the slot count and the width choice above. It goes before the defaults
    // are selected, so DefaultField counts from the first data field.
    if (m_multi) ComboBox1->removeItem(0);
    selectDefaults(position(p.DefaultField), position(p.DefaultOperator));

    std::unique_ptr<QStringList> result;
    if (ShowModal() == ui::mrOk) {
        // Read before the reset, because resultList still needs ResultField.
        result = resultList();
        InicializaParametros();
    }
    return result;
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // An accepted lookup keeps its parameters here, as resultList reads them after the dialog has
    // closed.
    if (result != ui::mrOk) InicializaParametros();
    WordSearchForm::done(result);
}

QStringList TF_PesquisaGlobal5Report::baseLines() const
{
    // Built from the caller's SQL and not from the query's current lines, so conditions of earlier
    // searches do not pile up.
    return LookupStatement::openAliased(parametrosPesquisa.Sql);
}

void TF_PesquisaGlobal5Report::AbreConsultaBase()
{
    reopen(baseLines());
}

void TF_PesquisaGlobal5Report::QueryAfterOpen()
{
    bindFields();
}

// Fields are rebuilt on every opening: bind them to their slots again.
void TF_PesquisaGlobal5Report::bindFields()
{
    for (int i = 0; i < Query->fieldCount(); ++i) {
        db::Field &f = Query->field(i);
        const int slot = m_multi ? i : i + 1;
        // The second test keeps slot 10 hidden even without a status field: ten fields without SEL
        // give 11 shown slots, yet field 9 in slot 10 stays hidden.
        f.setVisible(slot < m_shownSlots && slot < kSlots - 1);
        if (const auto it = m_bestFit.constFind(i); it != m_bestFit.cend()) f.setDisplayWidth(*it);
    }
    cxGrid1->refreshColumns();
}

// Every column as wide as its widest text (the check-box column fixed), in
// characters of the grid's font, as the grid sizes columns.
void TF_PesquisaGlobal5Report::measureBestFit()
{
    const QFontMetrics fm(cxGrid1->font());
    // At least 1, as it is the divisor below.
    const int average = std::max(1, fm.averageCharWidth());
    const QAbstractItemModel *model = cxGrid1->model();
    const int rows = std::min(model->rowCount(), kBestFitRows);
    for (int c = 0; c < model->columnCount(); ++c) {
        int pixels = kCheckBoxColumnWidth;
        if (!(m_multi && c == 0)) {
            pixels = 0;
            for (int r = 0; r < rows; ++r)
                pixels = std::max(pixels, fm.horizontalAdvance(model->index(r, c).data().toString()));
            pixels += 8;
        }
        // Rounds up to whole characters after taking off 4 pixels. With an average of 7, a widest
        // text of 100 pixels becomes 108, and (108 - 4 + 6) / 7 gives 15; the check-box column
        // gives 43 / 7 = 6. A column without text still gets 1.
        m_bestFit.insert(c, std::max(0, pixels - 4 + average - 1) / average);
    }
}

void TF_PesquisaGlobal5Report::FormShow()
{
    WordSearchForm::FormShow();
    Word_Search->setFocus();
    Word_Search->selectAll();
    // The boxes are put back before the search below, which reads them for its status condition.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    search(this, true);
}

void TF_PesquisaGlobal5Report::search(QObject *sender, bool firstSearch)
{
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::DialogService::instance().information(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        // The list keeps its rows, since two cleared boxes would match no status.
        return;
    }
    QStringList lines = baseLines();
    // A missing criterion does not stop the search here: the list is reopened with the status
    // condition alone, or with all rows.
    const bool criterion = writeCriterion(lines);
    if (!pnlAtivo->isHidden()) {
        // The status condition follows the ORDER BY marker and continues the WHERE clause.
        const QString column = LookupStatement::columnReference(m_statusName);
        // With only "Ativos" checked the added line is " WHERE column = 1 " on its own and " AND
        // column = 1 " after a criterion. With both boxes checked an empty line takes its place.
        const QString keyword = criterion ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        if (chkAtivos->isChecked() && !chkInativos->isChecked()) lines << keyword + column + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            lines << keyword + column + QStringLiteral(" = 0 ");
        else lines << QString();
    }
    reopen(lines);
    // The search made while the dialog opens must not accept a single row, or the user would never
    // get to see the list.
    if (!firstSearch) acceptSingleRow(sender);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *sender)
{
    search(sender, false);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *sender)
{
    search(sender, false);
    // A search that accepted a single row has set the modal result, and the focus is then left
    // alone.
    if (modalResult() == ui::mrNone) cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *sender)
{
    // Serves both boxes. Like the search button, a click can accept the dialog when one row is
    // left.
    search(sender, false);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    mark(Marking::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    mark(Marking::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    mark(Marking::Invert);
}

// Row by row in the list's order, each change posted into the cache; the
// current row stays where it was.
void TF_PesquisaGlobal5Report::mark(Marking how)
{
    if (!Query->isActive() || Query->isEmpty()) return;
    db::Field &sel = Query->fieldByName(kSel);
    // The loop moves the query's current record, so its number is kept for the return at the end.
    const int current = Query->recNo();
    for (Query->first(); !Query->eof(); Query->next()) {
        int value = how == Marking::All ? 1 : 0;
        // Inverting turns 0 into 1 and any other number into 0; a null mark becomes 0, not 1.
        if (how == Marking::Invert) value = !sel.isNull() && sel.asFloat() == 0 ? 1 : 0;
        Query->edit();
        sel.setAsInteger(value);
        Query->post();
    }
    Query->setRecNo(current);
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick(QObject *sender)
{
    if (!Query->isActive() || Query->isEmpty()) return;
    // The double-clicked row is marked before accepting, so the answer holds it along with the
    // rows marked earlier.
    if (m_multi) {
        Query->edit();
        Query->fieldByName(kSel).setAsInteger(1);
        Query->post();
    }
    B_OKClick(sender);
}

bool TF_PesquisaGlobal5Report::isInactiveRow(int row) const
{
    // The column check covers a model that has fewer columns than the status index, as when it has
    // none.
    if (pnlAtivo->isHidden() || m_statusField < 0 || m_statusField >= cxGrid1->model()->columnCount()) return false;
    // Read through the model by row, so painting does not move the query's current record. A null
    // or any text other than "1" counts as inactive.
    return cxGrid1->model()->index(row, m_statusField).data().toString() != u"1";
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::resultList()
{
    auto list = std::make_unique<QStringList>();
    // An empty list, not nullptr, which Open's caller would take for a cancelled lookup.
    if (!Query->isActive() || Query->isEmpty()) return list;
    auto wholeRow = [&] {
        for (int i = 0; i < Query->fieldCount(); ++i) *list << Query->field(i).asString();
    };
    // Single selection answers from the current row, so this comes before the move to the first
    // record below.
    if (!m_multi) {
        wholeRow();
        return list;
    }
    Query->first();
    // A lone row is the answer whether it is marked or not.
    if (Query->recordCount() == 1) {
        wholeRow();
        return list;
    }
    db::Field &sel = Query->fieldByName(kSel);
    db::Field &result = Query->field(position(parametrosPesquisa.ResultField));
    // With ResultField 1 and the rows (1, 10), (0, 20), (1, 30) this gives "10" and "30"; with no
    // row marked the list stays empty.
    for (; !Query->eof(); Query->next())
        if (sel.asString() == u"1") *list << result.asString();
    return list;
}

} // namespace korva::lookup
