#pragma once
#include <QString>

namespace korva::bench {

// Boxes of the demo database the benchmarks share.
constexpr int kBoxes = 200000;

// The shared database: kept in the bench build folder, or the file named by KORVA_BENCH_DB.
QString databasePath();
// Makes it when missing, seeded under a temporary name and renamed, so an
// interrupted run never leaves a half-filled database behind.
void ensureDatabase(const QString &path);

} // namespace korva::bench
