#pragma once
#include "controls/NumEdit.h"
#include "reporting/PageViewer.h"
#include "ui/Form.h"
#include "ui/PopupMenu.h"
#include "ui/SpeedButton.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace korva {

// The preview window: the page viewer of a report with a tool bar for printing
// and closing, paging with a page-number field, a zoom selector, page
// thumbnails, a find bar above the page, a status line, a popup menu with
// shortcuts and keyboard scrolling. The report starts generating when the
// page field first receives the focus after the window is shown, which
// happens as the window opens: the first page shows at once and the rest
// follows in the background; closing the window stops it.
class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *owner = nullptr);
    ~TF_Preview() override;

    // The report has been generated into the viewer since the window was last shown.
    bool Executed = false;

    QFrame *ToolBar1;
    ui::SpeedButton *B_Sair;
    ui::SpeedButton *B_Imprime;
    QFrame *ToolButton7;
    QFrame *Panel4;
    QFrame *Panel2;
    QLabel *Label2;
    ui::SpeedButton *SpeedButton3;
    ui::SpeedButton *SpeedButton4;
    TNumEdit *NumEdit1;
    ui::SpeedButton *SpeedButton5;
    ui::SpeedButton *SpeedButton6;
    QFrame *Panel3;
    QLabel *Label3;
    QComboBox *AdrockComboBox1;
    QFrame *ToolButton8;
    ui::SpeedButton *B_Miniaturas; // thumbnails panel shown / hidden
    ui::SpeedButton *B_Localizar;  // the find bar
    // Find: the text (Enter and F3 go on, Shift+F3 back, Esc closes the bar),
    // whether accents are ignored, and which hit of how many is shown.
    QFrame *findBar;
    QLineEdit *findText;
    QCheckBox *findIgnoreAccents;
    QLabel *findCount;
    reporting::PageViewer *ppViewer1;
    QFrame *Panel1;
    QLabel *L_Status;
    ui::PopupMenu *PopupMenu1;
    ui::MenuItem *Imprime1;
    QAction *N1;
    ui::MenuItem *Irparapgina1;
    ui::MenuItem *Zoom1;
    QAction *N2;
    ui::MenuItem *Miniaturas1;
    ui::MenuItem *Localizar1;
    ui::MenuItem *LocalizarProximo1;
    ui::MenuItem *LocalizarAnterior1;
    QAction *N3;
    ui::MenuItem *Sair1;

    // Attaches the report to the viewer and shows the window modally; returns
    // when it closes. The report's settings are left as they are and the
    // report stays the caller's.
    void Execute(const reporting::ReportLayout &Report);

    void NumEdit1Enter(QObject *Sender);
    void NumEdit1Exit(QObject *Sender);
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void fitPageField();
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void AdrockComboBox1Change(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    void Miniaturas1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);

    // The find bar takes the focus and selects its text; closing it ends the
    // find and gives the focus back to where it was.
    void showFindBar();
    void hideFindBar();
    bool findBarVisible() const;
    // The next or previous hit; without a find, the bar opens.
    void findNext();
    void findPrevious();

protected:
    void FormShow() override;
    void showZoom();
    // A window shown again enters its page field afresh.
    void hideEvent(QHideEvent *e) override;

private:
    void runFind();
    void showFindCount();
    QPointer<QWidget> m_focusBeforeFind;
};

} // namespace korva
