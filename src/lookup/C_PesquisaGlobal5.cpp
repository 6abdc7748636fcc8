/*
 * Opens a caller's query in a modal list and hands back one field of the row the user accepts.
 * Open loads the SQL, sets the controls up for the requested style and blocks in ShowModal; a
 * search meanwhile edits the query's current SQL lines and reopens it. After an opening
 * QueryAfterOpen hides ROWID again, because visibility belongs to the field objects. m_style
 * carries the style from Open to FormShow, so it has to be set before the dialog is shown.
 */
#include "lookup/C_PesquisaGlobal5.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/PopupMenu.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korva::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : WordSearchForm(QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438), LookupStatement::operators(), parent)
{
    ToolBar1->setObjectName(QStringLiteral("ToolBar2"));
    B_Localiza = addLocalizaButton([this](QObject *s) { B_LocalizaClick(s); });

    // search bar
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    auto *cases = new QVBoxLayout();
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(Word_Search);
    bar->addLayout(cases);
    bar->addStretch(1);
    clientLayout()->addWidget(Panel1);

    // menus: the form's and the grid's, and the search box's own
    createPopupMenu1(QStringLiteral("&Localizar"), [this](QObject *s) { B_LocalizaClick(s); });
    setPopupMenu(PopupMenu1);
    createPopupMenu2(Word_Search, QStringLiteral("Localizar"), [this](QObject *s) { Localizar1Click(s); });

    // the rows
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });
    DBGrid1 = createGrid(QStringLiteral("DBGrid1"));
    DBGrid1->OnTitleClick = [this](const ui::GridColumn &c) { DBGrid1TitleClick(c.fieldName); };
    DBGrid1->OnDblClick = [this](QObject *s) { B_OKClick(s); };
    clientLayout()->addWidget(DBGrid1, 1);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

Variant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const QString &OrderField)
{
    // An exception after the opening below skips the close at the end, so a lookup starts by
    // closing whatever an earlier one left open.
    Query->close();
    Query->setSql(LookupStatement::open(SQL, OrderField));
    Query->open();
    // Tool-bar buttons are shown and hidden through their actions.
    auto showLocaliza = [this](bool on) {
        const QList<QAction *> actions = ToolBar1->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (ToolBar1->widgetForAction(actions[i]) != B_Localiza) continue;
            actions[i]->setVisible(on);
            // A separator directly before the button follows its visibility, so hiding the button
            // leaves no stray divider.
            if (i > 0 && actions[i - 1]->isSeparator()) actions[i - 1]->setVisible(on);
        }
    };
    if (Style == pgWordSearch) {
        showLocaliza(true);
        Panel1->show();
        Pesquisar1->setEnabled(true);
        const QStringList names = Query->fieldNames();
        fillFieldList(names);
        int rowid = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].toUpper() == u"ROWID") rowid = i;
        // Runs while ROWID is still in the list, so DefaultField counts it: with ROWID, CODIGO,
        // NOME the entry NOME is the third. Removing ROWID afterwards shifts the later entries but
        // does not change which of them is selected.
        selectDefaults(DefaultField, DefaultOperator);
        if (rowid >= 0) ComboBox1->removeItem(rowid);
    } else {
        showLocaliza(false);
        Panel1->hide();
        Pesquisar1->setEnabled(false);
    }
    m_style = Style;
    Variant result = Variant::null();
    if (ShowModal() == ui::mrOk) result = currentValue(ResultField);
    Query->close();
    return result;
}

void TF_PesquisaGlobal5::FormShow()
{
    WordSearchForm::FormShow();
    if (m_style == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        // The search box sits on the hidden panel here and cannot take the focus.
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *sender)
{
    // A copy: when writeCriterion refuses, the open query and its rows stay as they were.
    QStringList lines = Query->sql();
    // Without a field or an operator there is nothing to search on.
    if (!writeCriterion(lines)) return;
    reopen(lines);
    acceptSingleRow(sender);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
    // The search may already have accepted a single row and set a result; the focus moves to the
    // rows only when it has not.
    if (modalResult() == ui::mrNone) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString &fieldName)
{
    sortBy(fieldName);
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (int i = 0; i < Query->fieldCount(); ++i)
        if (Query->field(i).fieldName().toUpper() == u"ROWID") Query->field(i).setVisible(false);
}

} // namespace korva::lookup
