#pragma once
#include <cstddef>
#include <deque>
#include <utility>

namespace korva {

// The values last made for a few keys, for hot paths that meet the same few
// keys again and again (the formats a report applies to every row). Not
// shared between threads: keep one per thread.
template <class Key, class Value, std::size_t Size = 16>
class RecentCache {
public:
    // The value for the key, made by make(key) when it is not kept; a make
    // that raises keeps nothing. The reference holds until the next call.
    template <class Make>
    const Value &get(const Key &key, Make &&make)
    {
        for (const auto &[k, v] : m_entries)
            if (k == key) return v;
        Value made = make(key);
        if (m_entries.size() >= Size) m_entries.pop_front();
        m_entries.emplace_back(key, std::move(made));
        return m_entries.back().second;
    }

private:
    std::deque<std::pair<Key, Value>> m_entries;
};

} // namespace korva
