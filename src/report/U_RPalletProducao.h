#pragma once
#include <QDialog>

namespace korva::report {

// The production pallet report window.
class TF_RPalletProducao : public QDialog {
    Q_OBJECT
public:
    explicit TF_RPalletProducao(QWidget *parent = nullptr);
};

} // namespace korva::report
