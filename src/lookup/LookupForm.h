#pragma once
#include "controls/C_Global_Form5.h"
#include "core/Variant.h"
#include "lookup/LookupStatement.h"
#include "ui/Focus.h"
#include "ui/WaitCursor.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

namespace korva::db {
class Query;
class DataSource;
} // namespace korva::db
namespace korva::ui {
class DBGrid;
class PopupMenu;
class MenuItem;
struct GridColumn;
} // namespace korva::ui

namespace korva::lookup {

// What every lookup dialog has: OK and Cancel on the tool bar, a query on
// Data_Base with its data source, and the context menu PopupMenu1 with the
// search (F3), OK (Enter) and Cancel (Esc).
class LookupForm : public TF_Global_Form5 {
    Q_OBJECT
public:
    ui::SpeedButton *B_OK;
    ui::SpeedButton *B_Cancela;
    db::Query *Query;
    db::DataSource *DataSource1;
    ui::PopupMenu *PopupMenu1 = nullptr;
    ui::MenuItem *Pesquisar1 = nullptr;
    ui::MenuItem *OK1 = nullptr;
    ui::MenuItem *Cancela1 = nullptr;

    void B_OKClick(QObject *sender);
    void B_CancelaClick(QObject *sender);

protected:
    // The tool bar gets B_OK, B_Cancela and a divider.
    LookupForm(const QString &name, QSize clientSize, QWidget *parent);

    // A tool-bar button in the lookups' look: glyph beside a bold navy caption,
    // wide enough for both.
    ui::SpeedButton *addLookupButton(const QString &name, const QString &caption, QStyle::StandardPixmap glyph);
    // B_Pesquisa "&Pesquisar" inside a search bar: flat, with a glyph, 81 x 21.
    ui::SpeedButton *createPesquisaButton(QWidget *bar, ui::NotifyEvent onClick);
    // Creates PopupMenu1; its search item runs search. The caller assigns it.
    void createPopupMenu1(const QString &searchCaption, ui::NotifyEvent search);
    // A read-only grid on DataSource1 with bold titles, in PopupMenu1's reach.
    ui::DBGrid *createGrid(const QString &name);

    // Re-runs Query with these lines under the hourglass.
    void reopen(const QStringList &lines);
    // After a search: exactly one row is accepted as B_OK does; from two rows
    // on the first row becomes current again and the action ends silently
    // (EAbort). The walk stops at the second row.
    void acceptSingleRow(QObject *sender);
    // Field `position` (1-based) of the current row; null on an empty or
    // closed list and for a position outside the fields.
    Variant currentValue(int position) const;
};

// A lookup dialog with the search bar: field (ComboBox1), operator
// (ComboBox2), text (Word_Search) and letter-case mode. The controls are
// created here; each dialog lays them out.
class WordSearchForm : public LookupForm {
    Q_OBJECT
public:
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    ui::PopupMenu *PopupMenu2 = nullptr;
    ui::MenuItem *Localizar1 = nullptr;

    QString Predicado(const QString &operador, const QString &valor) const
    {
        return LookupStatement::Predicado(operador, valor);
    }

protected:
    WordSearchForm(const QString &name, QSize clientSize, const QStringList &operators, QWidget *parent);

    // B_Localiza "&Localizar" on the tool bar: hint "Localiza um registro",
    // enabled exactly while the search text is not empty.
    ui::SpeedButton *addLocalizaButton(ui::NotifyEvent onClick);
    // Creates PopupMenu2 on owner (the search box, or the whole search bar):
    // Localizar1 (Enter) runs onClick.
    void createPopupMenu2(QWidget *owner, const QString &caption, ui::NotifyEvent onClick);
    CaseMode caseMode() const;
    // Fills ComboBox1 with the field names.
    void fillFieldList(const QStringList &names);
    // 1-based entries of ComboBox1 and ComboBox2; a position outside a list
    // leaves it without a selection.
    void selectDefaults(int defaultField, int defaultOperator);
    // Writes the search bar's criterion as the WHERE line between the markers
    // of lines. False, with lines unchanged, while no field or no operator is
    // selected: there is nothing to search on.
    bool writeCriterion(QStringList &lines) const;
    // Re-runs Query ordered by the field (the ORDER BY line after its marker).
    void sortBy(const QString &fieldName);
};

} // namespace korva::lookup
