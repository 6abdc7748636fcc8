#pragma once
#include "db/RowSet.h"
#include <memory>

namespace korva::db {

// A result read forward, a window of rows at a time, so that no more than one
// window is held. The column types are fixed by the first window: a column
// the statement leaves untyped takes the kind of its first value there.
class RowCursor {
public:
    virtual ~RowCursor();
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;

    // The next rows, at most maxRows (at least 1); an empty window once the
    // result has ended. Raises EDatabaseError as the statement would.
    virtual std::unique_ptr<RowSet> fetch(int maxRows) = 0;

protected:
    RowCursor() = default;
};

// The cursor of a backend that hands a result over whole: windows cut from it.
class BufferedRowCursor : public RowCursor {
public:
    explicit BufferedRowCursor(std::unique_ptr<RowSet> rows);
    std::unique_ptr<RowSet> fetch(int maxRows) override;

private:
    std::unique_ptr<RowSet> m_rows;
    int m_next = 0;
};

} // namespace korva::db
