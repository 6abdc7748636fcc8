#include "lookup/C_PesquisaGlobal5.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "session/U_Library.h"
#include "ui/DBGrid.h"
#include "ui/Look.h"
#include "ui/PopupMenu.h"
#include "ui/WaitCursor.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

namespace korva::lookup {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(540, 438);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    ToolBar1->setObjectName(QStringLiteral("ToolBar2"));
    auto styledButton = [this](const QString &name, const QString &caption, QStyle::StandardPixmap glyph) {
        ui::SpeedButton *b = addToolButton(name, caption, QString());
        // Wide enough for the bold caption beside a small glyph.
        b->setFixedSize(96, 26);
        b->setIconSize(QSize(14, 14));
        b->setIcon(style()->standardIcon(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFont(ui::msSansSerif(11, true));
        ui::setNavy(b);
        return b;
    };
    B_OK = styledButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    B_Cancela = styledButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    ToolBar1->addSeparator();
    B_Localiza = styledButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_OK->OnClick = [this](QObject *s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_CancelaClick(s); };
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };

    // search bar
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(LookupStatement::operators());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    auto *cases = new QVBoxLayout();
    cases->setSpacing(0);
    QFont caseFont(QStringLiteral("Tahoma"));
    caseFont.setPixelSize(9);
    caseFont.setBold(true);
    auto radio = [&](const QString &name, const QString &caption) {
        auto *r = new QRadioButton(caption, Panel1);
        r->setObjectName(name);
        r->setFont(caseFont);
        cases->addWidget(r);
        return r;
    };
    RadioMaiuscula = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addWidget(Word_Search);
    bar->addLayout(cases);
    bar->addStretch(1);
    clientLayout()->addWidget(Panel1);
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });

    // the rows
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(session::DataBaseAlias());
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });
    DataSource1 = new db::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
    DBGrid1 = new ui::DBGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    QFont titleFont = DBGrid1->horizontalHeader()->font();
    titleFont.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titleFont);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->OnTitleClick = [this](const ui::GridColumn &c) { DBGrid1TitleClick(c.fieldName); };
    DBGrid1->OnDblClick = [this](QObject *s) { B_OKClick(s); };
    clientLayout()->addWidget(DBGrid1, 1);

    // menus: the form's and the grid's, and the search box's own
    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3),
                                     [this](QObject *s) { B_LocalizaClick(s); });
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                              [this](QObject *s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                                   [this](QObject *s) { B_CancelaClick(s); });
    setPopupMenu(PopupMenu1);
    ui::setPopupMenu(DBGrid1, PopupMenu1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), Word_Search);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                                     [this](QObject *s) { Localizar1Click(s); });
    ui::setPopupMenu(Word_Search, PopupMenu2);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

CaseMode TF_PesquisaGlobal5::caseMode() const
{
    if (RadioMinuscula->isChecked()) return CaseMode::Lower;
    if (RadioIdentico->isChecked()) return CaseMode::Identical;
    return CaseMode::Upper;
}

Variant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                 pgStyle Style, const QString &OrderField)
{
    Query->close();
    Query->setSql(LookupStatement::open(SQL, OrderField));
    Query->open();
    // Tool-bar buttons are shown and hidden through their actions.
    auto showLocaliza = [this](bool on) {
        const QList<QAction *> actions = ToolBar1->actions();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (ToolBar1->widgetForAction(actions[i]) != B_Localiza) continue;
            actions[i]->setVisible(on);
            if (i > 0 && actions[i - 1]->isSeparator()) actions[i - 1]->setVisible(on);
        }
    };
    if (Style == pgWordSearch) {
        showLocaliza(true);
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        ComboBox1->addItems(names);
        int rowid = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].toUpper() == u"ROWID") rowid = i;
        ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= names.size() ? DefaultField - 1 : -1);
        if (rowid >= 0) ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1 : -1);
    } else {
        showLocaliza(false);
        Panel1->hide();
        Pesquisar1->setEnabled(false);
    }
    m_style = Style;
    Variant result = Variant::null();
    const int modal = ShowModal();
    if (modal == ui::mrOk && Query->isActive() && !Query->isEmpty() && ResultField >= 1 && ResultField <= Query->fieldCount())
        result = Query->field(ResultField - 1).asVariant();
    Query->close();
    return result;
}

void TF_PesquisaGlobal5::FormShow()
{
    TF_Global_Form5::FormShow();
    if (m_style == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    setModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5::reopen(const QStringList &lines)
{
    ui::WaitCursor wait;
    Query->close();
    Query->setSql(lines);
    Query->open();
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *sender)
{
    // Without a field or an operator there is nothing to search on.
    if (ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0) return;
    QStringList lines = Query->sql();
    LookupStatement::search(lines, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    reopen(lines);
    if (Query->isEmpty()) return;
    // One row is the answer; from two rows on the user chooses. The walk
    // stops at the second row.
    int count = 0;
    for (Query->first(); !Query->eof(); Query->next()) {
        if (++count >= 2) {
            Query->first();
            throw EAbort();
        }
    }
    Query->first();
    if (count == 1) B_OKClick(sender);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
    if (modalResult() == ui::mrNone) DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString &fieldName)
{
    QStringList lines = Query->sql();
    LookupStatement::sort(lines, fieldName);
    reopen(lines);
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (int i = 0; i < Query->fieldCount(); ++i)
        if (Query->field(i).fieldName().toUpper() == u"ROWID") Query->field(i).setVisible(false);
}

} // namespace korva::lookup
