/*
 * Serves rows already in memory as a cursor: each fetch copies the next ones into a new RowSet,
 * which is empty once all have been handed out.
 */
#include "db/RowCursor.h"
#include <algorithm>

namespace korva::db {

RowCursor::~RowCursor() = default;

BufferedRowCursor::BufferedRowCursor(std::unique_ptr<RowSet> rows) : m_rows(std::move(rows)) {}

std::unique_ptr<RowSet> BufferedRowCursor::fetch(int maxRows)
{
    auto window = std::make_unique<RowSet>(m_rows->columns());
    // A request below 1 counts as 1.
    const int end = std::min(m_rows->rowCount(), m_next + std::max(1, maxRows));
    for (; m_next < end; ++m_next) {
        window->beginRow();
        for (int c = 0; c < m_rows->columnCount(); ++c) window->append(m_rows->value(m_next, c));
    }
    return window;
}

} // namespace korva::db
