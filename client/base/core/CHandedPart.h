#pragma once
// A part of the library's shared state that a lower room uses through an interface of its own
// (`Part`), handed down by the room that implements it when the library is put together: the
// user never names the class behind the interface, nor includes a room above its own. A test
// hands a fake the same way.
//
// The source is asked on every use and answers null while the part does not exist (before the
// library's start, after its end); a user treats null as "not there", as it would an absent
// library.

#include <atomic>
#include <memory>

template <typename Part>
class CHandedPart
{
public:
    using Source = Part* (*)();

    // Hands the part's source to its users; null takes it back.
    static void Hand(Source source) { s_source.store(source, std::memory_order_release); }
    static Source Current() { return s_source.load(std::memory_order_acquire); }
    // The part, or null while it does not exist or none was handed.
    static Part* Get()
    {
        const Source source = Current();
        return source ? source() : nullptr;
    }

private:
    // Constant-initialised: a source handed from any file's static initializer is never lost.
    static inline std::atomic<Source> s_source{nullptr};
};

// The same for a store a re-login may replace: the user holds its copy for the length of one
// operation, so the object never goes away under a running call.
template <typename Part>
class CHandedStore
{
public:
    using Source = std::shared_ptr<Part> (*)();

    static void Hand(Source source) { s_source.store(source, std::memory_order_release); }
    // The store, or null while none is open or none was handed.
    static std::shared_ptr<Part> Get()
    {
        const Source source = s_source.load(std::memory_order_acquire);
        return source ? source() : nullptr;
    }

private:
    static inline std::atomic<Source> s_source{nullptr};
};
