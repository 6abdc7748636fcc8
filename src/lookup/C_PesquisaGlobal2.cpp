#include "lookup/C_PesquisaGlobal2.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/Look.h"
#include "ui/PopupMenu.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korva::lookup {

const QStringList &TF_PesquisaGlobal2::operators()
{
    static const QStringList ops = [] {
        QStringList list = LookupStatement::operators();
        list.move(list.indexOf(QStringLiteral("Contendo")), 0);
        return list;
    }();
    return ops;
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : WordSearchForm(QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440), operators(), parent)
{
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    ComboBox2->setFixedWidth(96); // the bold "Contendo" in full

    // search bar: field, operator and text; below them the search button and the case modes
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    B_Pesquisa = createPesquisaButton(Panel1, [this](QObject *s) { B_PesquisaClick(s); });
    auto *top = new QHBoxLayout();
    top->addWidget(ComboBox1);
    top->addWidget(ComboBox2);
    top->addWidget(Word_Search);
    top->addStretch(1);
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(B_Pesquisa);
    bottom->addWidget(RadioMaiuscula);
    bottom->addWidget(RadioMinuscula);
    bottom->addWidget(RadioIdentico);
    bottom->addStretch(1);
    auto *bar = new QVBoxLayout(Panel1);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->setSpacing(2);
    bar->addLayout(top);
    bar->addLayout(bottom);
    clientLayout()->addWidget(Panel1);

    // menus: the form's and the grid's; the whole search bar's own
    createPopupMenu1(QStringLiteral("&Pesquisar"), [this](QObject *s) { B_PesquisaClick(s); });
    setPopupMenu(PopupMenu1);
    createPopupMenu2(Panel1, QStringLiteral("&Localizar"), [this](QObject *s) { Localizar1Click(s); });

    DBGrid1 = createGrid(QStringLiteral("DBGrid1"));
    DBGrid1->OnTitleClick = [this](const ui::GridColumn &c) { DBGrid1TitleClick(c.fieldName); };
    DBGrid1->OnDblClick = [this](QObject *s) { B_OKClick(s); };
    // The grid's own Enter accepts too (the menu's Enter comes first).
    ui::events(DBGrid1).OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
        key = 0;
        B_OKClick(s);
    };
    clientLayout()->addWidget(DBGrid1, 1);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

Variant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style)
{
    Query->close();
    Query->setSql(LookupStatement::open(SQL, QString()));
    Query->open();
    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        fillFieldList(Query->fieldNames());
        selectDefaults(DefaultField, DefaultOperator);
    }
    Variant result = Variant::null();
    if (ShowModal() == ui::mrOk) result = currentValue(ResultField);
    Query->close();
    return result;
}

void TF_PesquisaGlobal2::FormShow()
{
    WordSearchForm::FormShow();
    // Focused, not selected: typing adds to the previous text.
    if (!Panel1->isHidden()) Word_Search->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::setVisible(bool visible)
{
    WordSearchForm::setVisible(visible);
    // Showing a dialog hands its focused line edit a Tab focus, which selects its text.
    if (visible && !Panel1->isHidden()) Word_Search->deselect();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    QStringList lines = Query->sql();
    // Without a field or an operator there is nothing to search on.
    if (!writeCriterion(lines)) return;
    reopen(lines);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *sender)
{
    B_PesquisaClick(sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString &fieldName)
{
    sortBy(fieldName);
}

} // namespace korva::lookup
