/*
 * Builds the common parts of modal lookup dialogs: a query shown in a read-only grid, OK and
 * Cancel, and optionally a search bar. The constructors create the controls, and derived dialogs
 * add menus, grids and layout through the protected helpers. For a search, writeCriterion turns
 * the search bar into a WHERE line, reopen runs the changed statement, and acceptSingleRow can
 * close the dialog when one row is left. Everything works on the one Query, whose current row is
 * the user's choice. The helpers depend on order: createPopupMenu1 comes before createGrid, and
 * fillFieldList before selectDefaults.
 */
#include "lookup/LookupForm.h"
#include "core/Exceptions.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "session/U_Library.h"
#include "ui/DBGrid.h"
#include "ui/Look.h"
#include "ui/PopupMenu.h"
#include <QApplication>
#include <QHeaderView>

namespace korva::lookup {

// ---------------------------------------------------------------- LookupForm

LookupForm::LookupForm(const QString &name, QSize clientSize, QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    // resize() is bounded by the minimum and maximum size, so any limits set by the base form are
    // lifted before the requested size is applied.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(clientSize);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_OK = addLookupButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton);
    B_Cancela = addLookupButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    ToolBar1->addSeparator();
    // The handlers capture this without owning it, which holds because the buttons live on this
    // form's own tool bar.
    B_OK->OnClick = [this](QObject *s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_CancelaClick(s); };

    // Query and DataSource1 are given this form as owner. The data source is the link between them
    // and the grids, so a grid never needs to know Query itself.
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(session::DataBaseAlias());
    DataSource1 = new db::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
}

ui::SpeedButton *LookupForm::addLookupButton(const QString &name, const QString &caption, QStyle::StandardPixmap glyph)
{
    ui::SpeedButton *b = addToolButton(name, caption, QString());
    b->setFixedSize(96, 26);
    b->setIconSize(QSize(14, 14));
    b->setIcon(style()->standardIcon(glyph));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFont(ui::msSansSerif(11, true));
    ui::setNavy(b);
    return b;
}

// Unlike addLookupButton, this places nothing: the button is only a child of bar, and the caller
// has to position it.
ui::SpeedButton *LookupForm::createPesquisaButton(QWidget *bar, ui::NotifyEvent onClick)
{
    auto *b = new ui::SpeedButton(QStringLiteral("B_Pesquisa"), bar);
    b->setText(QStringLiteral("&Pesquisar"));
    b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setIconSize(QSize(12, 12));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(81, 21);
    b->OnClick = std::move(onClick);
    return b;
}

void LookupForm::createPopupMenu1(const QString &searchCaption, ui::NotifyEvent search)
{
    // The search item takes the caller's handler, while OK and Cancel go to the same methods as
    // the tool-bar buttons, so both ways of closing give the same modal result.
    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 =
        PopupMenu1->addItem(QStringLiteral("Pesquisar1"), searchCaption, QKeySequence(Qt::Key_F3), std::move(search));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                              [this](QObject *s) { B_OKClick(s); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                                   [this](QObject *s) { B_CancelaClick(s); });
}

ui::DBGrid *LookupForm::createGrid(const QString &name)
{
    auto *grid = new ui::DBGrid(name, this);
    grid->setDataSource(DataSource1);
    grid->setReadOnly(true);
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    grid->horizontalHeader()->setHighlightSections(true);
    // A menu created after the grid is not attached to it afterwards; a dialog without PopupMenu1
    // simply gets a grid without this menu.
    if (PopupMenu1) ui::setPopupMenu(grid, PopupMenu1);
    return grid;
}

void LookupForm::B_OKClick(QObject *)
{
    // Setting the modal result is all that happens here; Query stays open on its current row, so
    // the choice can still be read through currentValue.
    setModalResult(ui::mrOk);
}

void LookupForm::B_CancelaClick(QObject *)
{
    setModalResult(ui::mrCancel);
}

void LookupForm::reopen(const QStringList &lines)
{
    // The wait cursor is a local object, so it also goes away when open() throws.
    ui::WaitCursor wait;
    // The old result set is closed before its statement is replaced. After a failed open() the
    // query therefore holds the new lines but no rows.
    Query->close();
    Query->setSql(lines);
    Query->open();
}

// Counts by walking the rows instead of asking for a total, and stops at two because more makes no
// difference. With 0 rows it returns and the dialog stays open, with 1 it accepts, and with 2 or
// more it raises EAbort, so code after the call in the caller does not run.
void LookupForm::acceptSingleRow(QObject *sender)
{
    if (Query->isEmpty()) return;
    int count = 0;
    for (Query->first(); !Query->eof(); Query->next()) {
        if (++count >= 2) {
            Query->first();
            throw EAbort();
        }
    }
    // The loop has left the cursor past the end, so it goes back to the row that is about to be
    // accepted.
    Query->first();
    if (count == 1) B_OKClick(sender);
}

Variant LookupForm::currentValue(int position) const
{
    // The activity test comes first, so rows and fields are only asked for on an open query.
    // Positions count from 1 and fields from 0: with 3 fields, position 3 reads field 2, while 0
    // and 4 give null.
    if (!Query->isActive() || Query->isEmpty() || position < 1 || position > Query->fieldCount())
        return Variant::null();
    return Query->field(position - 1).asVariant();
}

// ---------------------------------------------------------------- WordSearchForm

WordSearchForm::WordSearchForm(const QString &name, QSize clientSize, const QStringList &operators, QWidget *parent)
    : LookupForm(name, clientSize, parent)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFixedWidth(81);
    ComboBox2->addItems(operators);
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);

    QFont caseFont(QStringLiteral("Tahoma"));
    caseFont.setPixelSize(9);
    caseFont.setBold(true);
    // Qt makes radio buttons with the same parent exclude each other, so the three must still
    // share one parent after a dialog has laid them out.
    auto radio = [&](const QString &objectName, const QString &caption) {
        auto *r = new QRadioButton(caption, this);
        r->setObjectName(objectName);
        r->setFont(caseFont);
        return r;
    };
    RadioMaiuscula = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
}

ui::SpeedButton *WordSearchForm::addLocalizaButton(ui::NotifyEvent onClick)
{
    ui::SpeedButton *b =
        addLookupButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    b->setToolTip(QStringLiteral("Localiza um registro"));
    // textChanged reports changes only, so the state that goes with the initially empty box has to
    // be set by hand.
    b->setEnabled(false);
    b->OnClick = std::move(onClick);
    connect(Word_Search, &QLineEdit::textChanged, b, [b](const QString &text) { b->setEnabled(!text.isEmpty()); });
    return b;
}

void WordSearchForm::createPopupMenu2(QWidget *owner, const QString &caption, ui::NotifyEvent onClick)
{
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), owner);
    Localizar1 =
        PopupMenu2->addItem(QStringLiteral("Localizar1"), caption, QKeySequence(Qt::Key_Return), std::move(onClick));
    ui::setPopupMenu(owner, PopupMenu2);
}

CaseMode WordSearchForm::caseMode() const
{
    // Upper case is the fallback: it applies whenever neither of the other two buttons is checked.
    if (RadioMinuscula->isChecked()) return CaseMode::Lower;
    if (RadioIdentico->isChecked()) return CaseMode::Identical;
    return CaseMode::Upper;
}

void WordSearchForm::fillFieldList(const QStringList &names)
{
    // Clearing first keeps a second call from doubling the names. Qt selects the first entry when
    // an empty combo box is filled, so selectDefaults has to run afterwards to set the intended
    // selection.
    ComboBox1->clear();
    ComboBox1->addItems(names);
}

void WordSearchForm::selectDefaults(int defaultField, int defaultOperator)
{
    // Entry 1 becomes index 0. With 5 names, 5 gives index 4, while 0 and 6 give -1, which
    // writeCriterion treats as nothing selected.
    ComboBox1->setCurrentIndex(defaultField >= 1 && defaultField <= ComboBox1->count() ? defaultField - 1 : -1);
    ComboBox2->setCurrentIndex(defaultOperator >= 1 && defaultOperator <= ComboBox2->count() ? defaultOperator - 1
                                                                                             : -1);
}

bool WordSearchForm::writeCriterion(QStringList &lines) const
{
    // Tested before lines is touched, so the caller can drop the search without restoring
    // anything.
    if (ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0) return false;
    LookupStatement::search(lines, ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), caseMode());
    return true;
}

void WordSearchForm::sortBy(const QString &fieldName)
{
    // Starts from the statement Query holds now, so the criterion of an earlier search survives
    // the new ordering.
    QStringList lines = Query->sql();
    LookupStatement::sort(lines, fieldName);
    reopen(lines);
}

} // namespace korva::lookup
