// CKeyedRecordList: the in-memory list of a store whose records are listed by an integer key
// (tour projects by TourIndex, saved views by ProjectID), with the one cursor that every caller
// of the store's first/next pair shares. Not locked itself: the owning store holds its own
// mutex around every call.
#pragma once

#include <map>
#include <optional>

template <typename Record>
class CKeyedRecordList
{
public:
    using Map = std::map<int, Record>;

    // Takes a freshly read list; the cursor starts over.
    void Replace(Map& loaded)
    {
        m_records.swap(loaded);
        m_cursor = m_records.end();
    }

    // Copies the first record and sets the cursor behind it; false when the list is empty.
    bool First(Record& out)
    {
        if (m_records.empty())
            return false;
        m_cursor = m_records.begin();
        out = m_cursor->second;
        ++m_cursor;
        return true;
    }

    // Copies the record under the cursor and moves on; false at the end.
    bool Next(Record& out)
    {
        if (m_cursor == m_records.end())
            return false;
        out = m_cursor->second;
        ++m_cursor;
        return true;
    }

    bool Get(int key, Record& out) const
    {
        auto it = m_records.find(key);
        if (it == m_records.end())
            return false;
        out = it->second;
        return true;
    }

    Record* Find(int key)
    {
        auto it = m_records.find(key);
        return it == m_records.end() ? nullptr : &it->second;
    }

    // One above the largest listed key, 1 for an empty list.
    int NextKey() const { return m_records.empty() ? 1 : m_records.rbegin()->first + 1; }

    void Set(int key, const Record& record) { m_records[key] = record; }

    // Drops the record of `key`, moving a cursor that stands on it to the next one; the
    // dropped record, when there was one.
    std::optional<Record> Erase(int key)
    {
        auto it = m_records.find(key);
        if (it == m_records.end())
            return std::nullopt;
        std::optional<Record> removed(std::move(it->second));
        if (m_cursor == it)
            ++m_cursor;
        m_records.erase(it);
        return removed;
    }

    const Map& Records() const { return m_records; }
    int Count() const { return static_cast<int>(m_records.size()); }

private:
    Map m_records;
    typename Map::const_iterator m_cursor = m_records.end();
};
