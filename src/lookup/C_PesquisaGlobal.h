#pragma once
#include "lookup/LookupForm.h"
#include <QLabel>
#include <vector>

namespace korva::lookup {

// The oldest lookup dialog. The caller sets the text of Query, ResultField and
// WordSearch, then calls Open. With WordSearch the query takes the search text
// as its text parameter WordSearch, an upper-case LIKE pattern: the text is
// never written into the statement. Kept for the suite; nothing in this
// library opens it.
class TF_PesquisaGlobal : public LookupForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;     // 1-based position of the returned field
    bool WordSearch = false; // show the search panel and drive the parameter WordSearch

    // Shows the caller's query; returns field ResultField of the accepted row
    // (every field of it is kept for GetResults), or null when cancelled.
    Variant Open();
    // Field `position` (1-based) of the last accepted row; null outside it.
    Variant GetResults(int position) const;

    QFrame *Panel1;
    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QLineEdit *Word_Search;
    ui::SpeedButton *B_Pesquisa;
    ui::DBGrid *DBGrid1;
    ui::PopupMenu *PopupMenu2;
    ui::MenuItem *Pesquisar2;

    // Event handlers.
    void B_PesquisaClick(QObject *sender);
    void Pesquisar2Click(QObject *sender);

protected:
    void FormShow() override;

private:
    void setWordSearchParameter();
    std::vector<Variant> Results;
};

// Sorts a grid's query by a clicked column, rewriting its whole statement:
// ascending at first, then descending and ascending in turn on the same
// column; the WHERE part is kept. When the rewritten statement fails, shows
// "Erro no filtro!", puts the previous statement back and ends the action
// silently.
void OrdenaColunaGrade(ui::DBGrid *grid, const ui::GridColumn &column);

} // namespace korva::lookup
