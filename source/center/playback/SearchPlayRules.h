// The search layout's playback arithmetic without windows: the date and time buttons' steps in the
// site's clock, the speed and delay steps, the 42 days of the calendar, the day a calendar click
// moves to, the play status of each playback button, the slot a search-site step probes, the
// time-jump text, the version that opens the search panel and the free space a copy needs. The
// main window's handlers apply them to its members; the tests check them as tables.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace searchplay {

// The date and time buttons 1201-1210 in id order.
enum class ClockButton : int {
    YearUp = 1201,
    YearDown,
    MonthUp,
    MonthDown,
    DayUp,
    DayDown,
    HourUp,
    HourDown,
    MinuteUp,
    MinuteDown,
};
inline constexpr int kFirstYear = 1995;
inline constexpr int kLastYear = 2030;
inline constexpr int64_t kCSecPerMinute = 6000;
inline constexpr int64_t kCSecPerHour = 360000;

// The play time after a date or time button: seconds cleared, the fields read and set in the
// site's zone (null: this machine's). The year wraps 1995..2030, month and day wrap, a day the
// month lacks goes back one day (February's day first held at 29); hour and minute wrap within
// their day and hour. Empty when the time has no local reading.
std::optional<CVTime> StepPlayTime(const CVTime& play, ClockButton button, const TIME_ZONE_INFORMATION* tz);

// Speed (frame-skip) steps: 0..1 for a connected site, else 0..3; both directions wrap.
int StepSpeed(int speed, bool up, bool connected);
// Delay steps 0..50, wrapping.
inline constexpr int kMaxDelayIndex = 50;
int StepDelayIndex(int index, bool up);

// The picture size the "own size" button gives a picture of this width.
struct PictureSize {
    int cx;
    int cy;
};
PictureSize OwnPictureSize(int width);

// One day of the calendar (the record's field order).
struct CALENDAR_DAY {
    uint8_t hasRecordings = 0;
    uint8_t inMonth = 0;
    uint8_t playDate = 0;
    uint8_t selected = 0;
    int32_t day = 0;
};
inline constexpr int kCalendarCells = 42;
using CalendarDays = std::array<CALENDAR_DAY, kCalendarCells>;

// Rebuilds the cells for the play time's local month (cell 0 the Sunday on or before the first),
// marks the play date, the recorded days of monthDays (bit d-1: day d) and the selected day.
// playCell becomes the play date's cell; selectedCell is set only when the play date holds
// recordings. false (nothing changed) when the time has no local reading.
bool BuildCalendar(const CVTime& play, const TIME_ZONE_INFORMATION* tz, uint32_t monthDays,
                   CalendarDays& cells, int& playCell, int& selectedCell);
// The calendar's control ids run in three blocks (1126, between the last two, is none).
inline constexpr int kCalendarCell0Id = 1112; // cell 0
inline constexpr int kCalendarCell1Id = 1120; // cells 1-6: 1120-1125
inline constexpr int kCalendarCell7Id = 1127; // cells 7-41: 1127-1161
// A cell's control id and an id's cell; -1 for another id or cell.
int CalendarCellOfId(int id);
constexpr int CalendarIdOfCell(int cell) {
    if (cell == 0)
        return kCalendarCell0Id;
    if (cell >= 1 && cell < 7)
        return kCalendarCell1Id + cell - 1;
    if (cell >= 7 && cell < kCalendarCells)
        return kCalendarCell7Id + cell - 7;
    return -1;
}
// The play time a click on a cell moves to: the play time's local year, month, hour and minute,
// the cell's day, second 0. Empty when the cell is outside 0..41, already selected, or neither a
// recorded day of the month nor the play date.
std::optional<CVTime> CalendarDayTime(const CVTime& play, const CalendarDays& cells, int cell,
                                      const TIME_ZONE_INFORMATION* tz);

// The play status each playback button 1213-1219 hands the thread; -1 for another id.
int PlayStatusOfButton(int id);

// The slot a search-site step probes: Up the next (0 after top), Down the previous (top before 0).
int ProbeSearchSite(int current, int top, bool up);

// The fields of a time-jump text ("history,YYYY-MM-DD-hh-mm-ss-cc": fixed positions, separators
// not read). 30 characters are read: a shorter text is refused.
struct JumpMoment {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int camera = 0; // 1..16; 0 when the text carries none
};
inline constexpr size_t kJumpTextLength = 30;
std::optional<JumpMoment> ParseJumpText(std::string_view text);
// The hundredths a jump adds to the start of its minute: second x 100 + thousandths / 10.
int64_t JumpOffsetCSec(int second, int thousandths);
// The cameras of a backup's camera text: each decimal number after a colon is a camera index
// 0..15 (others ignored); the text before the first colon is not read.
uint16_t ParseCameraList(std::string_view text);
// The camera text of a mask, in the form ParseCameraList reads: ":0:2" for cameras 0 and 2.
std::string CameraListText(uint16_t mask);

// Whether a site of this version opens the search panel: the text compared byte by byte with
// "4.030-Patch4-Alpha15", as the recorders' version texts have always been compared here.
inline constexpr std::string_view kSearchPanelVersion = "4.030-Patch4-Alpha15";
bool OpensSearchPanel(std::string_view version);

// Whether the drive of a letter has room for a file: 1 room, 0 too little, -1 the drive's free
// space unknown, -2 the file's size unknown (a local path). Sizes in 64 bits.
int FreeSpaceFor(char drive, const std::filesystem::path& file);

} // namespace searchplay
