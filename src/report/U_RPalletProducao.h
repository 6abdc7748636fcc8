#pragma once
#include "print/C_Print_Form5.h"

namespace korva::report {

// The production pallet report window: a report-parameter window of its own
// size and caption; its filter panel and reports build on this base.
class TF_RPalletProducao : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RPalletProducao(QWidget *parent = nullptr);
};

} // namespace korva::report
