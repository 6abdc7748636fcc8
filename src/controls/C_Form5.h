#pragma once
#include "controls/C_Global_Form5.h"
#include "ui/PopupMenu.h"

namespace korva {

// The single-form base: the exit button "&Sair", Esc as exit (the window's
// popup menu), Enter as a move to the next field (key preview), and the
// current form name of the shared routines unit.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    ui::SpeedButton *B_Sair;
    ui::PopupMenu *PopupMenu3;
    ui::MenuItem *Sair1;

    // Closes the window (a modal window ends its modal loop).
    void B_SairClick(QObject *sender);
    // A click on B_Sair, whatever click handler the button has.
    void Sair1Click(QObject *sender);

protected:
    // Runs at the end of the constructor.
    void FormCreate();
    void FormShow() override;
    void FormDestroy() override;
    void FormKeyPress(QChar &key) override;
};

} // namespace korva
