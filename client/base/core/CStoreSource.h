#pragma once
// Where a user finds a store that a re-login may replace (a user's SQLite store, opened on the
// user's own folder): the lifecycle builds the source over the store's current instance and hands
// it to the user's constructor, a test hands one that answers with its own store.
//
// The source is asked once per operation and answers the store of the moment, or null while none
// is open. The user keeps the shared pointer it got for the length of that one operation: a
// re-login that opens the store on another user's folder never pulls the object away from a
// running call, and the next operation finds the new one.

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

    // The store, or null while none is open.
    std::shared_ptr<Store> Get() const { return m_get ? m_get() : nullptr; }

private:
    std::function<std::shared_ptr<Store>()> m_get;
};
