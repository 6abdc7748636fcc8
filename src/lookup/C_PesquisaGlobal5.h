#pragma once
#include "controls/C_Global_Form5.h"
#include "core/Variant.h"
#include "lookup/LookupStatement.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace korva::db { class Query; class DataSource; }
namespace korva::ui { class DBGrid; class PopupMenu; class MenuItem; }

namespace korva::lookup {

// Style of a lookup: a plain list, or the list with the search bar.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The standard lookup dialog: runs a caller's query, lets the user narrow the
// rows with a one-field criterion and sort them by a column title, and returns
// one column of the row the user accepts. One instance serves every lookup;
// the search text, the case mode and the search button's state carry over.
class TF_PesquisaGlobal5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the rows of SQL and returns field ResultField (1-based) of the
    // accepted row; null when cancelled or when the grid is empty. A database
    // error while the query first opens leaves Open with that error.
    Variant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const QString &OrderField);
    QString Predicado(const QString &operador, const QString &valor) const { return LookupStatement::Predicado(operador, valor); }

    ui::SpeedButton *B_OK;
    ui::SpeedButton *B_Cancela;
    ui::SpeedButton *B_Localiza;
    QFrame *Panel1;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    ui::DBGrid *DBGrid1;
    db::Query *Query;
    db::DataSource *DataSource1;
    ui::PopupMenu *PopupMenu1;
    ui::PopupMenu *PopupMenu2;
    ui::MenuItem *Pesquisar1;
    ui::MenuItem *OK1;
    ui::MenuItem *Cancela1;
    ui::MenuItem *Localizar1;

    pgStyle lookupStyle() const { return m_style; }

    // Event handlers.
    void B_OKClick(QObject *sender);
    void B_CancelaClick(QObject *sender);
    void B_LocalizaClick(QObject *sender);
    void Localizar1Click(QObject *sender);
    void DBGrid1TitleClick(const QString &fieldName);
    void QueryAfterOpen();

protected:
    void FormShow() override;

private:
    CaseMode caseMode() const;
    void reopen(const QStringList &lines);

    pgStyle m_style = pgWordSearch;
};

// The library-wide instance every window's lookups use; the library creates it
// at start-up and frees it in LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

} // namespace korva::lookup
