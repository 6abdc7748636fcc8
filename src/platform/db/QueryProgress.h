#pragma once
#include <QtGlobal>
#include <functional>

namespace korva::db {

// Lets a long statement be watched and stopped. While a watch is installed on
// the thread that runs statements, the backend tells it, every little while
// during a statement's work, how many rows it has read (-1 while none has
// come). A watch that answers false asks the backend to stop: the statement
// fails with ORA-01013, as the server's does when a user cancels it.
class QueryProgress {
public:
    using Watch = std::function<bool(qint64 rowsRead)>;

    // Watches the statements this thread runs while it lives; watches nest.
    class Scope {
    public:
        explicit Scope(Watch watch);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Watch m_watch;
        Scope *m_outer;
    };

    // For backends: true to go on, false to stop. Cheap when nothing watches.
    static bool report(qint64 rowsRead);
    static bool watched();
};

} // namespace korva::db
