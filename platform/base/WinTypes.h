// Fixed-width stand-ins for the Windows types that the system's records and callers use.
// Records keep the Windows 32-bit layout: little-endian, no pointers, sizes checked below.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using UINT = uint32_t;
using WCHAR16 = uint16_t; // a UTF-16 code unit as Windows stores it in records

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// 16-byte globally unique id, stored as Windows stores it.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

// Points, sizes and rectangles in pixels, as Windows lays them out in records and calls.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);

// Calendar time as Windows gives it. In a time-zone rule with wYear == 0 the date is the
// wDay-th (1-4, 5 = last) wDayOfWeek (0 = Sunday) of wMonth, at wHour:wMinute.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// A time zone as Windows records it: UTC = local + Bias (minutes); during standard time the
// offset is Bias + StandardBias, during daylight time Bias + DaylightBias. A zone without
// daylight saving has StandardDate.wMonth == 0.
struct TIME_ZONE_INFORMATION {
    int32_t Bias;
    WCHAR16 StandardName[32];
    SYSTEMTIME StandardDate;
    int32_t StandardBias;
    WCHAR16 DaylightName[32];
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias;
};
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
static_assert(offsetof(TIME_ZONE_INFORMATION, StandardName) == 4);
static_assert(offsetof(TIME_ZONE_INFORMATION, StandardDate) == 68);
static_assert(offsetof(TIME_ZONE_INFORMATION, StandardBias) == 84);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightName) == 88);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightDate) == 152);
static_assert(offsetof(TIME_ZONE_INFORMATION, DaylightBias) == 168);
