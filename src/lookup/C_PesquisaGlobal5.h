#pragma once
#include <QDialog>

namespace korva::lookup {

// The standard lookup dialog: runs a caller's query, lets the user narrow and
// sort the rows, and returns one column of the chosen row.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
};

} // namespace korva::lookup
