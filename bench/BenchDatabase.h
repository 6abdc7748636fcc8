#pragma once
#include <QString>

namespace korva::bench {

// Boxes of the demo database the benchmarks share.
constexpr int kBoxes = 200000;

// The shared database of this many boxes: kept in the bench build folder, or
// (for kBoxes) the file named by KORVA_BENCH_DB.
QString databasePath(int boxes = kBoxes);
// Makes it when missing, seeded under a temporary name and renamed, so an
// interrupted run never leaves a half-filled database behind.
void ensureDatabase(const QString &path, int boxes = kBoxes);

} // namespace korva::bench
