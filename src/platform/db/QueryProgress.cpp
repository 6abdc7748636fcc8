/*
 * Keeps a chain of watches per thread: a Scope installs its own and restores the outer one when
 * destroyed, so Scopes must end in reverse order; only the innermost is asked.
 */
#include "db/QueryProgress.h"

namespace korva::db {

namespace {
thread_local QueryProgress::Scope *t_current = nullptr;
thread_local const QueryProgress::Watch *t_watch = nullptr;
} // namespace

QueryProgress::Scope::Scope(Watch watch) : m_watch(std::move(watch)), m_outer(t_current)
{
    t_current = this;
    t_watch = &m_watch;
}

QueryProgress::Scope::~Scope()
{
    t_current = m_outer;
    t_watch = m_outer ? &m_outer->m_watch : nullptr;
}

bool QueryProgress::report(qint64 rowsRead)
{
    // Without a watch, or with an empty function, the answer is to go on.
    return !t_watch || !*t_watch || (*t_watch)(rowsRead);
}

bool QueryProgress::watched()
{
    return t_watch && *t_watch;
}

} // namespace korva::db
