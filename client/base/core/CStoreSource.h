#pragma once
// Where a user finds a store a re-login may replace (the record index, the tours, the device
// and user files, the alarm settings): the lifecycle builds the source, hands it to the user's
// constructor, a test hands one that answers with its own store.
//
// The source is asked on every operation and answers the store open at that moment, or null
// while none is. The user keeps the shared pointer for that one operation only, so a store
// never goes away under a running call and the next operation sees the store a re-login opened.

#include <functional>
#include <memory>
#include <utility>

template <typename Store>
class CStoreSource
{
public:
    // A source that never has the store.
    CStoreSource() = default;
    explicit CStoreSource(std::function<std::shared_ptr<Store>()> get) : m_get(std::move(get)) {}

    // The store open now, or null.
    std::shared_ptr<Store> Get() const { return m_get ? m_get() : nullptr; }

private:
    std::function<std::shared_ptr<Store>()> m_get;
};
