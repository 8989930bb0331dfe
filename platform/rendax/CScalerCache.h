// Scaler contexts shared by the ports one decode thread serves. A wall of tiles fed by one
// kind of camera scales every picture from the same size to the same tile size, and each new
// swscale context costs milliseconds and its tables' memory: a thread's ports of one shape
// share one. A context is only ever used by the thread it was made for (a decode thread runs
// one port's step at a time and scales a whole picture per call, so no state is carried from
// one port's picture to another's), and it is freed when its last holder lets it go, so a
// closed wall keeps none.
#ifndef RENDAX_CSCALERCACHE_H
#define RENDAX_CSCALERCACHE_H

#include <cstddef>
#include <mutex>
#include <thread>

struct SwsContext;
template <typename T>
class CLifelong;

class CScalerCache
{
public:
    // What a context converts: sizes and AVPixelFormats in and out, and swscale's flags.
    struct Shape {
        int sourceWidth = 0;
        int sourceHeight = 0;
        int sourceFormat = -1;
        int width = 0;
        int height = 0;
        int format = -1;
        int flags = 0;
        bool operator==(const Shape& other) const;
        bool operator!=(const Shape& other) const { return !(*this == other); }
    };

    // One shared context. Its colour is what the last holder set on it; only the thread that
    // holds it reads or changes it.
    struct Entry {
        SwsContext* context = nullptr;
        Shape shape;
        int color[4] = {};
        bool coloured = false;

    private:
        friend class CScalerCache;
        std::thread::id thread;
        int holders = 0;
        Entry* next = nullptr;
    };

    static CScalerCache& Instance();

    // The calling thread's context of `shape`, made when it has none (`made` then true);
    // null when it cannot be made. Each call is one hold, ended by Release.
    Entry* Acquire(const Shape& shape, bool& made);
    // Ends a hold (any thread); the last frees the context. Null does nothing; `entry` is reset.
    void Release(Entry*& entry);
    // Contexts held by any thread.
    size_t Count() const;

private:
    friend class CLifelong<CScalerCache>;
    CScalerCache() = default;

    mutable std::mutex m_mutex;
    // Linked through the entries themselves: a list of its own would take a block from the
    // allocator of whichever decode thread grew it and keep it for the life of the process,
    // holding that thread's arena in place after the wall has closed.
    Entry* m_first = nullptr;
};

#endif
