/*
 * Defines the static storage of the shared form state, starting with no current form and
 * formCreated false.
 */
#include "controls/FormState.h"

namespace korva {

QString FormState::currentFormName;
bool FormState::formCreated = false;

// A month number from 1 to 12 needs one subtracted: 3 reads index 2, "Março".
const std::array<QString, 12> FormState::monthNames = {
    QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
    QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
    QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
    QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro"),
};

const std::array<QString, 3> FormState::movementKinds = {
    QStringLiteral("Expedição"), QStringLiteral("Receção"), QStringLiteral("Devolução"),
};

} // namespace korva
