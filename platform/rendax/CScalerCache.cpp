/*
 * Hands out swscale contexts matched by calling thread and exact conversion, and counts the
 * holders of each. Acquire searches the linked list under the mutex and adds a hold to a match, or
 * else makes a context and puts it at the head of the list. Release takes a hold back, and the
 * last one unlinks the entry and frees its context. The mutex guards the list and the hold counts,
 * not the use of a context.
 */
#include "CScalerCache.h"

#include "CLifelong.h"

extern "C" {
#include <libswscale/swscale.h>
}

bool CScalerCache::Shape::operator==(const Shape& other) const
{
    return sourceWidth == other.sourceWidth && sourceHeight == other.sourceHeight && sourceFormat == other.sourceFormat
        && width == other.width && height == other.height && format == other.format && flags == other.flags;
}

CScalerCache& CScalerCache::Instance()
{
    // Kept for the life of the process: ports closed while it ends still find it.
    static CLifelong<CScalerCache> cache;
    return *cache;
}

CScalerCache::Entry* CScalerCache::Acquire(const Shape& shape, bool& made)
{
    made = false;
    const std::thread::id self = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry* entry = m_first; entry; entry = entry->next) {
            if (entry->thread == self && entry->shape == shape) {
                ++entry->holders;
                return entry;
            }
        }
    }
    // Made outside the lock: it takes milliseconds, and only this thread can add an entry of
    // its own, so none of this shape appears meanwhile.
    SwsContext* context = sws_getContext(
        shape.sourceWidth, shape.sourceHeight, static_cast<AVPixelFormat>(shape.sourceFormat), shape.width,
        shape.height, static_cast<AVPixelFormat>(shape.format), shape.flags, nullptr, nullptr, nullptr);
    if (!context)
        return nullptr;
    auto* entry = new Entry();
    entry->context = context;
    entry->shape = shape;
    entry->thread = self;
    entry->holders = 1;
    made = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    entry->next = m_first;
    m_first = entry;
    return entry;
}

void CScalerCache::Release(Entry*& entry)
{
    if (!entry)
        return;
    Entry* last = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count reaches zero and the entry leaves the list under one lock, so a search in
        // Acquire cannot find an entry that is about to be freed.
        if (--entry->holders == 0) {
            // Walks the pointers that lead to entries, m_first and then each next, so the head is
            // unlinked like any other entry.
            for (Entry** link = &m_first; *link; link = &(*link)->next) {
                if (*link == entry) {
                    *link = entry->next;
                    break;
                }
            }
            last = entry;
        }
    }
    entry = nullptr;
    if (!last)
        return;
    sws_freeContext(last->context);
    delete last;
}

size_t CScalerCache::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const Entry* entry = m_first; entry; entry = entry->next)
        ++count;
    return count;
}
