#pragma once
// A first-in first-out queue of plain records kept in one circular block. A message queue of
// the library carries thousands of messages a second; taking a block of memory for each one
// (as a deque of 592-byte records does) made the allocator the router's main cost. The block
// doubles when it is full; once its owner finds the burst over, ReleaseGrowth gives back what
// it grew, down to the size the ring was made with. A ring that stays within that size
// never allocates. Not thread-safe: its owner guards it.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class CMessageRing
{
    static_assert(std::is_trivially_copyable_v<T>, "the ring moves its records as bytes");

public:
    explicit CMessageRing(std::size_t capacity = 64) : m_slots(capacity > 0 ? capacity : 1), m_standing(m_slots.size())
    {
    }

    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    std::size_t capacity() const { return m_slots.size(); }
    // A burst grew the block beyond the size the ring was made with.
    bool Grown() const { return m_slots.size() > m_standing; }

    void push_back(const T& value)
    {
        if (m_count == m_slots.size())
            Grow();
        m_slots[Slot(m_count)] = value;
        ++m_count;
    }

    // The oldest record; the ring must not be empty.
    T& front() { return m_slots[m_head]; }
    const T& front() const { return m_slots[m_head]; }

    void pop_front()
    {
        if (m_count == 0)
            return;
        m_head = Slot(1);
        --m_count;
    }

    // The record at position `i`, 0 being the oldest.
    T& at(std::size_t i) { return m_slots[Slot(i)]; }
    const T& at(std::size_t i) const { return m_slots[Slot(i)]; }

    // Removes the record at position `i`, keeping the order of the others.
    void erase(std::size_t i)
    {
        if (i >= m_count)
            return;
        for (std::size_t k = i; k + 1 < m_count; ++k)
            m_slots[Slot(k)] = m_slots[Slot(k + 1)];
        --m_count;
    }

    // Exchanges contents and blocks with `other`; nothing is copied or allocated.
    void swap(CMessageRing& other) noexcept
    {
        m_slots.swap(other.m_slots);
        std::swap(m_head, other.m_head);
        std::swap(m_count, other.m_count);
    }

    // When the ring is empty and a burst grew its block, takes a block of the size it was made
    // with and returns the grown one, for the caller to free where it holds no lock (freeing
    // a block of many megabytes takes a while). Returns an empty block otherwise.
    std::vector<T> ReleaseGrowth()
    {
        if (m_count != 0 || m_slots.size() <= m_standing)
            return {};
        std::vector<T> grown(m_standing);
        grown.swap(m_slots);
        m_head = 0;
        return grown;
    }

    // Empties the ring; its block is kept.
    void clear()
    {
        m_head = 0;
        m_count = 0;
    }

private:
    std::size_t Slot(std::size_t i) const
    {
        const std::size_t at = m_head + i;
        return at < m_slots.size() ? at : at - m_slots.size();
    }

    void Grow()
    {
        std::vector<T> bigger(m_slots.size() * 2);
        for (std::size_t k = 0; k < m_count; ++k)
            bigger[k] = m_slots[Slot(k)];
        m_slots.swap(bigger);
        m_head = 0;
    }

    std::vector<T> m_slots;
    std::size_t m_standing; // the size the ring was made with, kept through swaps
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};
