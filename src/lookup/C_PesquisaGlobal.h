#pragma once
#include <QDialog>

namespace korva::lookup {

// The oldest lookup dialog: the caller's query takes the search text as the
// parameter WordSearch. Kept for the suite; nothing in this library opens it.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
};

// The predecessor of the standard lookup dialog. Nothing in this library opens it.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
};

// The multi-selection lookup dialog. Nothing in this library opens it.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
};

} // namespace korva::lookup
