/*
 * Builds the export dialog and carries out its save. The browse button fills the path field
 * through TSaveDialog, but the save click reads the field itself, so a typed path works as well as
 * a picked one. The format combo then decides whether m_exporter gets the query or the report,
 * which the caller has to set before the user saves.
 */
#include "print/U_RelatorioExportar.h"
#include "core/Exceptions.h"
#include "ui/DialogService.h"
#include <QIcon>
#include <QStyle>

namespace korva {

bool TSaveDialog::Execute(QWidget *parent)
{
    const QString chosen =
        ui::DialogService::instance().saveFile(ui::SaveFileRequest{QString(), FileName, Filter, DefaultExt}, parent);
    // An empty answer counts as cancelled and is caught before the assignment, so the last chosen
    // name is offered again the next time.
    if (chosen.isEmpty()) return false;
    FileName = chosen;
    return true;
}

// The exporter calls back through two lambdas that capture this: one supplies the window, the
// other the busy cursor. As a member it cannot outlive the dialog they point to.
TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TF_Consult_Form5(parent),
      m_exporter({[this] { return this; },
                  [this](bool busy) {
                      if (busy) setCursor(Qt::BusyCursor);
                      else unsetCursor();
                  }})
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
    setToolButtonVisible(b_detalhe, false);
    setToolButtonVisible(b_imprime, false);
    setToolButtonVisible(b_grafico, false);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("Panel_Exportar"));
    // The children are placed by hand, with no layout, so the height has to cover them: the lowest
    // ends at 52 + 21 = 73 of the 96.
    area->setFixedHeight(96);
    Label1 = new QLabel(QStringLiteral("Formato"), area);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setGeometry(8, 20, 50, 21);
    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(64, 20, 219, 21);
    Label11 = new QLabel(QStringLiteral("Caminho"), area);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label11->setGeometry(8, 52, 50, 21);
    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(64, 52, 331, 21);
    b_arquivo = new ui::SpeedButton(QStringLiteral("b_arquivo"), area);
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    b_arquivo->setGeometry(397, 51, 20, 22);
    b_arquivo->OnClick = [this](QObject *s) { b_arquivoClick(s); };
    setTabOrder(cxComboFormaExportar, caminho);
    // The labels stay black on the window's face.
    for (QLabel *l : {Label1, Label11}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
    }
    clientLayout()->addWidget(area);

    SaveDialog1.DefaultExt = QStringLiteral("xlsx");
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Called in this body because the members still exist here; by the time a base destructor
    // runs, they are gone.
    destroying();
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    if (SaveDialog1.Execute(this)) caminho->setText(SaveDialog1.FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    // The inherited handling comes first, even when the path check below then stops the save.
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        ui::DialogService::instance().information(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), this);
        setActiveControl(caminho);
        return;
    }
    // The number follows the order given to addItems: 0 is Excel, 1 is PDF. Each branch checks
    // just its own source, so a dialog given a query and no report can still save Excel.
    if (cxComboFormaExportar->currentIndex() == 0) {
        if (!Q_Registro) throw Exception(QStringLiteral("Nenhum conjunto de dados foi informado para exportar."));
        m_exporter.exportar_excel2(*Q_Registro, caminho->text());
    } else {
        if (!ppRelatorio) throw Exception(QStringLiteral("Nenhum relatório foi informado para exportar."));
        m_exporter.exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    }
}

} // namespace korva
