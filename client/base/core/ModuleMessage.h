#pragma once
// The one record every thread of the library exchanges. It is a plain byte block:
// zero-filled by whoever builds one, copied whole at every hop, never holding an
// owning pointer, so a message can cross any queue without lifetime questions.

#include "base/core/MessageCodes.h"

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <type_traits>

struct ModuleMessage {
    // A new message is zero-filled, as every builder of one needs it.
    int32_t code = 0;
    int32_t direction = 0;
    int32_t sequence = 0;
    int32_t result = 0;
    unsigned char payload[560] = {};
    int32_t parkKey = 0;
    int32_t unused = 0;
    int32_t source = 0;
    int32_t destination = 0;

    // Everything except the routing fields; this is what leaves the module world.
    static constexpr std::size_t kBodySize = 584;
    static constexpr std::size_t kPayloadBase = 16;

    void Clear() { std::memset(this, 0, sizeof(*this)); }

    // Payload slots are addressed by their byte position in the whole message, as
    // every code's description names them.
    int32_t GetInt(std::size_t at) const
    {
        int32_t v = 0;
        if (at >= kPayloadBase && at + sizeof(v) <= kPayloadBase + sizeof(payload))
            std::memcpy(&v, payload + (at - kPayloadBase), sizeof(v));
        return v;
    }
    void SetInt(std::size_t at, int32_t v)
    {
        if (at >= kPayloadBase && at + sizeof(v) <= kPayloadBase + sizeof(payload))
            std::memcpy(payload + (at - kPayloadBase), &v, sizeof(v));
    }
    int64_t GetInt64(std::size_t at) const
    {
        int64_t v = 0;
        if (at >= kPayloadBase && at + sizeof(v) <= kPayloadBase + sizeof(payload))
            std::memcpy(&v, payload + (at - kPayloadBase), sizeof(v));
        return v;
    }
    void SetInt64(std::size_t at, int64_t v)
    {
        if (at >= kPayloadBase && at + sizeof(v) <= kPayloadBase + sizeof(payload))
            std::memcpy(payload + (at - kPayloadBase), &v, sizeof(v));
    }
    // Start of a byte area inside the payload (text or record area from byte 64 on);
    // null when `at` lies outside the payload.
    unsigned char* Area(std::size_t at)
    {
        return (at >= kPayloadBase && at < kPayloadBase + sizeof(payload)) ? payload + (at - kPayloadBase) : nullptr;
    }
    const unsigned char* Area(std::size_t at) const
    {
        return (at >= kPayloadBase && at < kPayloadBase + sizeof(payload)) ? payload + (at - kPayloadBase) : nullptr;
    }
    // The area's address as an event argument; 0 when `at` lies outside the payload.
    intptr_t AreaAddress(std::size_t at) const { return reinterpret_cast<intptr_t>(Area(at)); }
    // A one-byte flag slot: 1 or 0.
    void SetFlag(std::size_t at, bool value)
    {
        if (unsigned char* byte = Area(at))
            *byte = value ? 1 : 0;
    }
    // Bytes available from `at` to the end of the payload.
    static constexpr std::size_t AreaSize(std::size_t at)
    {
        return (at >= kPayloadBase && at < kPayloadBase + 560) ? kPayloadBase + 560 - at : 0;
    }

    // Length of the text at `at`: up to its terminator, read no further than `size` bytes or the
    // end of the payload (a text that fills its field has no terminator). 0 outside the payload.
    std::size_t TextLength(std::size_t at, std::size_t size) const
    {
        const unsigned char* text = Area(at);
        if (!text)
            return 0;
        const std::size_t room = size < AreaSize(at) ? size : AreaSize(at);
        const void* zero = std::memchr(text, 0, room);
        return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text) : room;
    }

    // Copies only the body (the first 584 bytes) of `from`.
    void CopyBodyFrom(const ModuleMessage& from) { std::memcpy(this, &from, kBodySize); }
};

static_assert(sizeof(ModuleMessage) == 592, "ModuleMessage is a 592-byte record");
static_assert(std::is_standard_layout_v<ModuleMessage> && std::is_trivially_copyable_v<ModuleMessage>);
static_assert(offsetof(ModuleMessage, code) == 0);
static_assert(offsetof(ModuleMessage, direction) == 4);
static_assert(offsetof(ModuleMessage, sequence) == 8);
static_assert(offsetof(ModuleMessage, result) == 12);
static_assert(offsetof(ModuleMessage, payload) == 16);
static_assert(offsetof(ModuleMessage, parkKey) == 576);
static_assert(offsetof(ModuleMessage, source) == 584);
static_assert(offsetof(ModuleMessage, destination) == 588);
static_assert(ModuleMessage::kBodySize == offsetof(ModuleMessage, source));

// Sequence numbers and keys of the message tables: 1, 2, ... up to INT32_MAX, then 1 again;
// never 0, which means "none" in parkKey and sequence. Any thread may draw one.
inline int32_t NextMessageKey(std::atomic<uint32_t>& counter)
{
    for (;;) {
        const uint32_t v = (counter.fetch_add(1, std::memory_order_relaxed) + 1u) & 0x7fffffffu;
        if (v != 0)
            return static_cast<int32_t>(v);
    }
}
