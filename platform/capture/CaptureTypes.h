// The Windows types that the capture-board libraries and their callers pass around, beyond the
// fixed-width ones of platform/base/WinTypes.h.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"

#include <cstdint>

// A kernel-object handle as the capture libraries hand them out: on this board always an event,
// waited on with plat::WaitForAny or plat::Event::Wait.
using HANDLE = plat::Event*;

// A 64-bit count in the two halves Windows gives it.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

// Hundreds of nanoseconds since 1601-01-01 UTC, in two 32-bit halves (low first), as the board
// stamps its audio blocks.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

// The driver's capture status block. This board keeps none, so only pointers to it exist.
struct _SStatusCapture;
