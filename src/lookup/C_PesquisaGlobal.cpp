/*
 * Runs a lookup dialog over a query supplied by the caller, and sorts a grid's query by a clicked
 * column. Open shows the dialog, FormShow binds the search pattern if the search panel is in use
 * and reopens the query, and after OK the chosen row's values are copied before the query is
 * closed. The search button and both search menu items end in B_PesquisaClick, which binds the
 * pattern and runs the query again. OrdenaColunaGrade stands apart from the class and works on
 * whichever grid it is given.
 */
#include "lookup/C_PesquisaGlobal.h"
#include "core/Exceptions.h"
#include "db/Query.h"
#include "ui/DBGrid.h"
#include "ui/DialogService.h"
#include "ui/PopupMenu.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korva::lookup {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : LookupForm(QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), parent)
{
    // search panel: the match mode, then the text and the search button
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont modeFont(QStringLiteral("Times New Roman"));
    modeFont.setItalic(true);
    modeFont.setPixelSize(13);
    auto mode = [&](const QString &name, const QString &caption, const QString &hint) {
        auto *r = new QRadioButton(caption, Panel1);
        r->setObjectName(name);
        r->setFont(modeFont);
        r->setToolTip(hint);
        return r;
    };
    RadioButton1 = mode(QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"),
                        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = mode(QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"),
                        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = mode(QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"),
                        QStringLiteral("Considera o final do campo para executar a pesquisa"));
    // The three buttons share Panel1 as parent, so Qt keeps them mutually exclusive without a
    // button group. This mode is also the fallback in setWordSearchParameter, which tests only the
    // other two.
    RadioButton1->setChecked(true);
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(311);
    B_Pesquisa = createPesquisaButton(Panel1, [this](QObject *s) { B_PesquisaClick(s); });
    auto *modes = new QHBoxLayout();
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch(1);
    auto *text = new QHBoxLayout();
    text->addWidget(Word_Search);
    text->addWidget(B_Pesquisa);
    text->addStretch(1);
    auto *bar = new QVBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addLayout(modes);
    bar->addLayout(text);
    clientLayout()->addWidget(Panel1);

    // menus: the grid's only (no form menu), and the search panel's
    createPopupMenu1(QStringLiteral("&Pesquisar"), [this](QObject *s) { B_PesquisaClick(s); });
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), Panel1);
    Pesquisar2 = PopupMenu2->addItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return), [this](QObject *s) { Pesquisar2Click(s); });
    ui::setPopupMenu(Panel1, PopupMenu2);

    DBGrid1 = createGrid(QStringLiteral("DBGrid1"));
    DBGrid1->OnTitleClick = [this](const ui::GridColumn &c) { OrdenaColunaGrade(DBGrid1, c); };
    DBGrid1->OnDblClick = [this](QObject *s) { B_OKClick(s); };
    clientLayout()->addWidget(DBGrid1, 1);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

Variant TF_PesquisaGlobal::Open()
{
    Variant result = Variant::null();
    // Values are read while the query is still open, since closing it gives up the current row.
    // Cancelling returns null but leaves Results alone, so GetResults still answers for the row
    // accepted before.
    if (ShowModal() == ui::mrOk) {
        result = currentValue(ResultField);
        Results.clear();
        if (Query->isActive()) {
            for (int i = 1; i <= Query->fieldCount(); ++i) Results.push_back(currentValue(i));
        }
    }
    Query->close();
    return result;
}

Variant TF_PesquisaGlobal::GetResults(int position) const
{
    // With three fields kept, positions 1 to 3 map to indexes 0 to 2, while 0 and 4 give null.
    if (position < 1 || position > static_cast<int>(Results.size())) return Variant::null();
    return Results[static_cast<std::size_t>(position - 1)];
}

void TF_PesquisaGlobal::FormShow()
{
    LookupForm::FormShow();
    Pesquisar1->setEnabled(WordSearch);
    // The text is emptied at each showing but the chosen mode is kept, so the first pattern
    // consists of % signs alone and restricts nothing but null values.
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // The parameter is bound only in this case, so a caller that leaves WordSearch off can use a
    // statement without it.
    if (WordSearch) {
        Word_Search->setFocus();
        setWordSearchParameter();
    }
    ui::WaitCursor wait;
    Query->close();
    Query->open();
}

// The pattern: the text upper-cased and trimmed, with % where the chosen
// mode leaves the field open. Bound as a parameter, never spliced.
void TF_PesquisaGlobal::setWordSearchParameter()
{
    const QString v = LookupStatement::caseConverted(Word_Search->text(), CaseMode::Upper).trimmed();
    const QString percent = QStringLiteral("%");
    // For the text " abc " the value is ABC, and the pattern becomes %ABC% by content, ABC% by
    // beginning or %ABC by ending.
    QString pattern = percent + v + percent;
    if (RadioButton2->isChecked()) pattern = v + percent;
    else if (RadioButton3->isChecked()) pattern = percent + v;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    // The pattern has to be bound before the query is reopened, or the old search would run again.
    setWordSearchParameter();
    ui::WaitCursor wait;
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject *sender)
{
    B_PesquisaClick(sender);
    // Focus moves to the rows so that one can be picked from the keyboard straight after the
    // search.
    DBGrid1->setFocus();
}

void OrdenaColunaGrade(ui::DBGrid *grid, const ui::GridColumn &column)
{
    ui::WaitCursor wait;
    db::Query *query = grid ? grid->query() : nullptr;
    // A grid without a query, or a column not tied to a field, has nothing to sort by and the
    // click is ignored.
    if (!query || !column.field) return;
    const QStringList before = query->sql();
    QString text;
    for (const QString &line : before) text += line + QLatin1Char('\n');
    std::vector<db::Param> values;
    // The parameters are copied because replacing the statement can renew the list. Without them a
    // grid filtered by WordSearch would reopen with its pattern lost. They go back by name, and a
    // name absent from the new statement is skipped.
    for (int i = 0; i < query->paramCount(); ++i) values.push_back(query->params().at(i));
    auto restoreValues = [&] {
        for (const db::Param &p : values)
            if (db::Param *now = query->params().findParam(p.name())) *now = p;
    };
    query->setSql({LookupStatement::toggledOrder(text, column.fieldName)});
    restoreValues();
    try {
        query->close();
        query->open();
    } catch (const Exception &) {
        ui::DialogService::instance().error(QStringLiteral("Erro no filtro!"), grid->window());
        // The order matters: the old statement first, then its values, then the reopening, so that
        // the grid shows its former rows again. If this reopening fails too, its own exception
        // leaves the function instead of EAbort.
        query->setSql(before);
        restoreValues();
        query->close();
        query->open();
        throw EAbort();
    }
}

} // namespace korva::lookup
