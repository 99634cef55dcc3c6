// The bytes the process holds allocated on its heap right now, as its allocator counts them (the
// sanitizers' own allocator in their builds, glibc's otherwise): what a test of a bound on memory
// compares before and after a load. Freed memory that an allocator keeps for later does not count.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DZ_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DZ_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef DZ_SANITIZER_ALLOCATOR
// The sanitizers' runtime answers it (not every compiler ships the header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testing_support {

inline size_t HeapInUse() {
#ifdef DZ_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testing_support
