#pragma once
#include <QString>
#include <QStringList>

namespace korva::bench {

// What one program run in a child process cost.
struct ChildRun {
    int status = -1;      // exit status; 128 + N when signal N ended it, -1 when it did not start
    double seconds = 0;   // wall-clock, from the spawn to the reaping
    double peakRssMb = 0; // the child's own peak resident size (ru_maxrss from wait4)
    bool ok() const { return status == 0; }
};

// Runs `program args` off screen with the tests' locale, its output thrown
// away, and waits for it. The child's rusage is its own: wait4() reports the
// one process reaped, not this program's other children.
ChildRun runChild(const QString &program, const QStringList &args);

// korva-host, beside the bench programs in the build.
QString hostProgram();

// The demo database of this many boxes in the bench build folder, made with
// `korva-host seed` on first use (under a temporary name, then renamed).
QString seededDatabase(int boxes);

} // namespace korva::bench
