// An object made on first use and never destroyed (ports may close, and post, while the
// process ends), kept in static storage rather than on the heap: the first thread to ask is
// often a decode thread, and a block it took would stay in that thread's arena for the life of
// the process, where one near the arena's top keeps the arena from shrinking once a wall of
// windows has closed.
//
//     static CLifelong<CScalerCache> cache;
//     return *cache;
#ifndef RENDAX_CLIFELONG_H
#define RENDAX_CLIFELONG_H

#include <new>
#include <utility>

template <typename T>
class CLifelong
{
public:
    template <typename... Args>
    explicit CLifelong(Args&&... args)
    {
        new (m_storage) T(std::forward<Args>(args)...);
    }
    CLifelong(const CLifelong&) = delete;
    CLifelong& operator=(const CLifelong&) = delete;

    T& operator*() { return *std::launder(reinterpret_cast<T*>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

#endif
