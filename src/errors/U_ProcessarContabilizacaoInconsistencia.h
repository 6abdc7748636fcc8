#pragma once
#include "controls/C_Form5.h"
#include "reporting/DataPipeline.h"
#include "reporting/ReportLayout.h"

namespace korva::db {
class DataSource;
class Query;
} // namespace korva::db
namespace korva::ui {
class DBGrid;
}

namespace korva::errors {

// The accounting inconsistencies the server recorded in
// KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO, in a grid and as a printed listing
// headed with the current company and the day. The error dialog creates it
// for one accounting error, shows it when there are rows and releases it.
// Creation raises when the rows, the company or the date cannot be read.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QWidget *ToolButton1;
    ui::SpeedButton *B_Imprime;
    ui::DBGrid *cxGrid1;
    db::Query *Q_Inconsistencia;
    db::DataSource *DS_Inconsistencia;
    reporting::DataPipeline Q_Relatorio;
    reporting::ReportLayout Relatorio;
    reporting::Label *pplbEmpresa = nullptr;
    reporting::Label *pplbPeriodo = nullptr;

    QString sEmpresaContabil; // report header: the current company's name
    QString sPeriodoContabil; // report header: the period

    void RelatorioBeforePrint();
    void B_ImprimeClick(QObject *Sender);

protected:
    void FormCreate();
    void FormShow() override;

private:
    void DefineRelatorio();
};

} // namespace korva::errors
