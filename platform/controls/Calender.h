// The maker's calendar control: a month of days to pick one from, created from its 476-byte
// creation record (texts, cell sizes, margins, font and colours). Here the month is the window
// layer's month calendar; the record gives its size and is kept for whoever draws it.
#pragma once

#include "platform/ui/MonthCalCtrl.h"

#include <cstddef>
#include <cstdint>

// The creation record, as the dialogs that make a calendar fill it: 476 bytes, little-endian,
// texts zero-terminated within their fields, colours 0x00BBGGRR.
struct tagCALENDERINFO {
    uint32_t dwSize;        // 476
    char szDayNames[128];   // the short day names, each followed by a line feed
    char szToday[128];      // the "Today" text
    uint16_t wCellWidth;    // a day cell's width
    uint16_t wCellHeight;   // a day cell's height
    uint16_t wTitleHeight;  // the month's title row
    uint16_t wHeaderHeight; // the row of day names
    uint16_t wMarginX;      // 1
    uint16_t wMarginY;      // 1
    uint16_t wFontWidth;    // 14
    uint16_t wFontHeight;   // 14
    uint16_t wTitleFont;    // 18
    char szFaceName[134];
    uint32_t crColors[16];
};
static_assert(sizeof(tagCALENDERINFO) == 476);
static_assert(offsetof(tagCALENDERINFO, szDayNames) == 4);
static_assert(offsetof(tagCALENDERINFO, szToday) == 132);
static_assert(offsetof(tagCALENDERINFO, wCellWidth) == 260);
static_assert(offsetof(tagCALENDERINFO, wCellHeight) == 262);
static_assert(offsetof(tagCALENDERINFO, wTitleHeight) == 264);
static_assert(offsetof(tagCALENDERINFO, wHeaderHeight) == 266);
static_assert(offsetof(tagCALENDERINFO, wMarginX) == 268);
static_assert(offsetof(tagCALENDERINFO, wMarginY) == 270);
static_assert(offsetof(tagCALENDERINFO, wFontWidth) == 272);
static_assert(offsetof(tagCALENDERINFO, wFontHeight) == 274);
static_assert(offsetof(tagCALENDERINFO, wTitleFont) == 276);
static_assert(offsetof(tagCALENDERINFO, szFaceName) == 278);
static_assert(offsetof(tagCALENDERINFO, crColors) == 412);

class CCalender : public CMonthCalCtrl {
public:
    // Creates the calendar at (0, 0) of parent, 7 cells wide, as high as the title, the day names
    // and six weeks of cells, with the record's margins.
    // False for a record whose size field is not 476. notify is the window told of a picked day
    // (the parent when null).
    BOOL Create(DWORD style, DWORD exStyle, const tagCALENDERINFO* info, HICON icon, CWnd* parent,
                CWnd* notify);
    // Shows and selects the date; the last value asks for a redraw (any non-zero).
    BOOL SetDate(UINT year, UINT month, UINT day, int redraw);
    // The selected date.
    BOOL GetDate(UINT& year, UINT& month, UINT& day) const;
    const tagCALENDERINFO& GetInfo() const { return m_info; }

private:
    tagCALENDERINFO m_info{};
};
