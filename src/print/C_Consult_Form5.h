#pragma once
#include "controls/C_Form5.h"
#include "print/C_Print_Form5.h"
#include "ui/DBGrid.h"

namespace korva {

// The base of consult windows: a sizeable window with the search, detail,
// print and chart buttons after the exit button, and the sort of a data
// grid's query by the column whose title the user clicks.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QWidget *ToolButton1;
    ui::SpeedButton *B_Localiza;
    ui::SpeedButton *b_detalhe;
    ui::SpeedButton *b_imprime;
    ui::SpeedButton *b_grafico;
    TPrintDialog PrintDialog1;

    // Takes the focus off the focused field, so that its exit check runs now
    // (its exception reaches the caller). Derived windows call it before their
    // own search.
    void B_LocalizaClick(QObject *Sender);
    // Title click of a derived window's grid: sorts the grid's query by the
    // column's field, ascending, and runs it again, under the hourglass.
    void CliqueTitulo(const ui::GridColumn &Column);

    // Shows or hides a tool-bar button.
    void setToolButtonVisible(ui::SpeedButton *button, bool visible);
};

} // namespace korva
