#pragma once
#include "lookup/LookupForm.h"

namespace korva::lookup {

// Style of a lookup: a plain list, or the list with the search bar.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The standard lookup dialog: runs a caller's query, lets the user narrow the
// rows with a one-field criterion and sort them by a column title, and returns
// one column of the row the user accepts. One instance serves every lookup;
// the search text, the case mode and the search button's state carry over.
class TF_PesquisaGlobal5 : public WordSearchForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the rows of SQL and returns field ResultField (1-based) of the
    // accepted row; null when cancelled or when the grid is empty. A database
    // error while the query first opens leaves Open with that error.
    Variant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                 const QString &OrderField);

    ui::SpeedButton *B_Localiza;
    QFrame *Panel1;
    ui::DBGrid *DBGrid1;

    pgStyle lookupStyle() const { return m_style; }

    // Event handlers.
    void B_LocalizaClick(QObject *sender);
    void Localizar1Click(QObject *sender);
    void DBGrid1TitleClick(const QString &fieldName);
    void QueryAfterOpen();

protected:
    void FormShow() override;

private:
    pgStyle m_style = pgWordSearch;
};

// The library-wide instance every window's lookups use; the library creates it
// at start-up and frees it in LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

} // namespace korva::lookup
