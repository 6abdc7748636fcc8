#pragma once
#include <QString>
#include <array>

namespace korva {

// The little shared state the base forms keep: the name of the base window
// shown last (emptied when a base window is destroyed), whether a base window
// has been created, and two constant tables.
struct FormState {
    static QString currentFormName;
    static bool formCreated;
    // "Janeiro" .. "Dezembro"; index 0 is January.
    static const std::array<QString, 12> monthNames;
    static const std::array<QString, 3> movementKinds;
};

} // namespace korva
