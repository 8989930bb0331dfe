// Whether AddressSanitizer's allocator stands in for glibc's: it keeps freed blocks in quarantine
// and has arenas of its own, so what the library tunes in glibc's allocator cannot be seen.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif
