#pragma once
#include "lookup/C_PesquisaGlobal5.h"

namespace korva::lookup {

// The predecessor of the standard lookup dialog: the same search bar and
// query rewriting, with "Contendo" first among the operators, the search
// button in the search bar, no first ordering, ROWID columns shown and
// searchable, and no search that closes the dialog by itself. Kept for the
// suite; nothing in this library opens it.
class TF_PesquisaGlobal2 : public WordSearchForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Shows the rows of SQL and returns field ResultField (1-based) of the
    // accepted row; null when cancelled or when the grid is empty.
    // DefaultOperator counts in this dialog's operator order.
    Variant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"
    static const QStringList &operators();

    QFrame *Panel1;
    ui::SpeedButton *B_Pesquisa;
    ui::DBGrid *DBGrid1;

    // Event handlers.
    void B_PesquisaClick(QObject *sender);
    void Localizar1Click(QObject *sender);
    void DBGrid1TitleClick(const QString &fieldName);

    void setVisible(bool visible) override;

protected:
    void FormShow() override;
};

} // namespace korva::lookup
