/*
 * Turns button presses, calendar clicks and texts into play times, statuses and masks, keeping no
 * state between calls. Time steps share one path: LocalOf reads the play time into plain fields in
 * the given zone, one field is changed, and SetFields makes a time of them again. The calendar
 * takes two calls: BuildCalendar fills the caller's cells and CalendarDayTime judges a click by
 * those same cells, so they must be rebuilt when the play time or the recorded days change.
 * Failures come back as an empty optional, false or a negative number.
 */
#include "source/center/playback/SearchPlayRules.h"

#include "platform/base/DriveMap.h"

#include <charconv>
#include <system_error>

namespace searchplay {

namespace {

// Signed ints, so a step below the range (minute 0 down gives -1) can be seen by Wrap;
// SYSTEMTIME's unsigned words would turn it into 65535.
struct LocalFields {
    int year, month, day, hour, minute;
};

std::optional<LocalFields> LocalOf(const CVTime& t, const TIME_ZONE_INFORMATION* tz) {
    SYSTEMTIME st{};
    if (!t.GetLocalSystemTime(tz, &st, nullptr))
        return std::nullopt;
    return LocalFields{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute};
}

// Jumps to the opposite end instead of taking a remainder: with 1..12, 13 gives 1 and 0 gives 12.
// A value far outside lands on an end too.
int Wrap(int value, int low, int high) {
    if (value > high)
        return low;
    if (value < low)
        return high;
    return value;
}

// Sets the local fields (second 0, the zone's rule deciding daylight saving); a day the month
// lacks is set once more a day earlier, as a read-back of another month would show.
std::optional<CVTime> SetFields(LocalFields f, const TIME_ZONE_INFORMATION* tz) {
    // The retry below takes off a single day, so February must start at 29 at most: January 31
    // with month up in 2023 becomes 29, is refused, and then succeeds as 28.
    if (f.month == 2 && f.day > 29)
        f.day = 29;
    CVTime out;
    if (out.SetLocalTime(f.year, f.month, f.day, f.hour, f.minute, 0, 0, tz, 1))
        return out;
    if (out.SetLocalTime(f.year, f.month, f.day - 1, f.hour, f.minute, 0, 0, tz, 1))
        return out;
    return std::nullopt;
}

// Reads a decimal field at a fixed place; false when it holds anything else.
bool Field(std::string_view text, size_t pos, size_t width, int& out) {
    // Nothing checks the length here; the caller must make sure that pos + width lies within the
    // text.
    const char* first = text.data() + pos;
    const auto [end, ec] = std::from_chars(first, first + width, out);
    // The whole width must be consumed: "1x" is refused, yet out already holds 1, so a caller must
    // not use out after false.
    return ec == std::errc() && end == first + width;
}

} // namespace

std::optional<CVTime> StepPlayTime(const CVTime& play, ClockButton button, const TIME_ZONE_INFORMATION* tz) {
    CVTime base = play;
    CVTime::ClearSecond(base);
    const std::optional<LocalFields> old = LocalOf(base, tz);
    if (!old)
        return std::nullopt;
    LocalFields f = *old;
    switch (button) {
    case ClockButton::YearUp:
    case ClockButton::YearDown:
        f.year = Wrap(f.year + (button == ClockButton::YearUp ? 1 : -1), kFirstYear, kLastYear);
        break;
    case ClockButton::MonthUp:
    case ClockButton::MonthDown:
        f.month = Wrap(f.month + (button == ClockButton::MonthUp ? 1 : -1), 1, 12);
        break;
    case ClockButton::DayUp:
    case ClockButton::DayDown:
        f.day = Wrap(f.day + (button == ClockButton::DayUp ? 1 : -1), 1, 31);
        break;
    case ClockButton::HourUp:
    case ClockButton::HourDown: {
        // An hour across midnight keeps the old date: the hour wraps within the day.
        const CVTime moved = base + (button == ClockButton::HourUp ? kCSecPerHour : -kCSecPerHour);
        const std::optional<LocalFields> n = LocalOf(moved, tz);
        if (!n)
            return std::nullopt;
        f.hour = n->hour;
        // The minute is read back as well, since a zone's clock change need not be a whole hour.
        f.minute = n->minute;
        break;
    }
    case ClockButton::MinuteUp:
    case ClockButton::MinuteDown:
        // The minute wraps within its hour.
        f.minute = Wrap(f.minute + (button == ClockButton::MinuteUp ? 1 : -1), 0, 59);
        break;
    }
    return SetFields(f, tz);
}

int StepSpeed(int speed, bool up, bool connected) {
    // A speed of 3 kept from an unconnected source goes to 0 either way once connected, as 4 and 2
    // both exceed 1.
    const int top = connected ? 1 : 3;
    return Wrap(speed + (up ? 1 : -1), 0, top);
}

int StepDelayIndex(int index, bool up) {
    return Wrap(index + (up ? 1 : -1), 0, kMaxDelayIndex);
}

PictureSize OwnPictureSize(int width) {
    struct Row {
        int width;
        PictureSize size;
    };
    static constexpr Row kRows[] = {
        {160, {160, 120}}, {192, {160, 120}}, {320, {320, 240}}, {384, {320, 240}},
        {360, {360, 240}}, {640, {640, 480}}, {720, {640, 480}}, {768, {640, 480}},
    };
    // Widths match exactly; one between the rows, such as 352, gets the 360 x 240 fallback.
    for (const Row& row : kRows)
        if (row.width == width)
            return row.size;
    return {360, 240};
}

bool BuildCalendar(const CVTime& play, const TIME_ZONE_INFORMATION* tz, uint32_t monthDays,
                   CalendarDays& cells, int& playCell, int& selectedCell) {
    const std::optional<LocalFields> date = LocalOf(play, tz);
    if (!date)
        return false;
    // Whole days of the calendar: each cell is one date, so a 25-hour day never repeats one.
    CVTime day(date->year, date->month, 1, 0, 0, 0, 0);
    SYSTEMTIME first{};
    day.GetGMTSystemTime(&first);
    // Steps back to Sunday: a first on a Wednesday (3) lands in cell 3. The first is in cell 6 at
    // the latest, so day 31 is in cell 36 at most and 42 cells hold the whole month.
    day.OffsetDate(-static_cast<int32_t>(first.wDayOfWeek));
    playCell = -1;
    for (int i = 0; i < kCalendarCells; ++i, day.OffsetDate(1)) {
        SYSTEMTIME st{};
        day.GetGMTSystemTime(&st);
        CALENDAR_DAY& cell = cells[static_cast<size_t>(i)];
        // The caller's array is reused, so marks of the month shown before must be cleared.
        cell = CALENDAR_DAY{};
        cell.day = st.wDay;
        // monthDays describes this month alone; without the test, bit 29 would also mark day 30 of
        // the month before.
        if (st.wYear == date->year && st.wMonth == date->month) {
            cell.inMonth = 1;
            if (st.wDay == date->day) {
                cell.playDate = 1;
                playCell = i;
            }
            if (monthDays & (1u << (st.wDay - 1))) {
                cell.hasRecordings = 1;
                if (st.wDay == date->day) {
                    cell.selected = 1;
                    selectedCell = i;
                }
            }
        }
    }
    return true;
}

// Searches through CalendarIdOfCell, so the id blocks are defined in one place: 1130 is found at
// cell 10 (1127 + 10 - 7).
int CalendarCellOfId(int id) {
    for (int cell = 0; cell < kCalendarCells; ++cell)
        if (CalendarIdOfCell(cell) == id)
            return cell;
    return -1;
}

std::optional<CVTime> CalendarDayTime(const CVTime& play, const CalendarDays& cells, int cell,
                                      const TIME_ZONE_INFORMATION* tz) {
    if (cell < 0 || cell >= kCalendarCells)
        return std::nullopt;
    const CALENDAR_DAY& c = cells[static_cast<size_t>(cell)];
    if (c.selected)
        return std::nullopt;
    // A play date without recordings is not selected, so a click on it still gets through.
    if (!((c.inMonth && c.hasRecordings) || c.playDate))
        return std::nullopt;
    CVTime base = play;
    CVTime::ClearSecond(base);
    const std::optional<LocalFields> f = LocalOf(base, tz);
    if (!f)
        return std::nullopt;
    CVTime out;
    // The cell holds only a day number; year and month come from play, which must be in the month
    // the cells were built for.
    if (!out.SetLocalTime(f->year, f->month, c.day, f->hour, f->minute, 0, 0, tz, 1))
        return std::nullopt;
    return out;
}

int PlayStatusOfButton(int id) {
    struct Row {
        int id;
        int status;
    };
    // BPlay, STOP, Play, First, -1, +1, Last.
    static constexpr Row kRows[] = {{1213, 1}, {1214, 7}, {1215, 0}, {1216, 2},
                                    {1217, 3}, {1218, 4}, {1219, 5}};
    for (const Row& row : kRows)
        if (row.id == id)
            return row.status;
    return -1;
}

// With top 0 both directions stay at slot 0.
int ProbeSearchSite(int current, int top, bool up) {
    if (up)
        return current + 1 > top ? 0 : current + 1;
    return current - 1 < 0 ? top : current - 1;
}

std::optional<JumpMoment> ParseJumpText(std::string_view text) {
    // Keeps the Field reads in bounds: the last one, the camera's, ends at character 30.
    if (text.size() < kJumpTextLength)
        return std::nullopt;
    JumpMoment m;
    if (!Field(text, 8, 4, m.year) || !Field(text, 13, 2, m.month) || !Field(text, 16, 2, m.day) ||
        !Field(text, 19, 2, m.hour) || !Field(text, 22, 2, m.minute) || !Field(text, 25, 2, m.second))
        return std::nullopt;
    // The camera field is optional (a backup's history text has none).
    if (!Field(text, 28, 2, m.camera) || m.camera < 1 || m.camera > 16)
        m.camera = 0;
    return m;
}

// Hundredths drop the last digit: 12 s and 345 thousandths give 1234.
int64_t JumpOffsetCSec(int second, int thousandths) {
    return static_cast<int64_t>(second) * 100 + thousandths / 10;
}

uint16_t ParseCameraList(std::string_view text) {
    uint16_t mask = 0;
    size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        const size_t next = text.find(':', colon + 1);
        const std::string_view number = text.substr(
            colon + 1, next == std::string_view::npos ? std::string_view::npos : next - colon - 1);
        int n = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // An empty entry or one with trailing characters, such as "3a", is skipped and the rest
        // still count: "x:0:3a:2" gives mask 5.
        if (ec == std::errc() && end == number.data() + number.size() && n >= 0 && n < 16)
            mask = static_cast<uint16_t>(mask | (1u << n));
        colon = next;
    }
    return mask;
}

std::string CameraListText(uint16_t mask) {
    std::string text;
    for (int n = 0; n < 16; ++n)
        if (mask >> n & 1u)
            text += ":" + std::to_string(n);
    // Mask 0 gives an empty text, which ParseCameraList reads back as 0.
    return text;
}

bool OpensSearchPanel(std::string_view version) {
    // "4.030-Patch5" passes because '5' is above '4'; "4.030-Patch4" is only a prefix of the
    // constant and so compares lower.
    return version.compare(kSearchPanelVersion) >= 0;
}

int FreeSpaceFor(char drive, const std::filesystem::path& file) {
    const std::optional<plat::DriveSpace> space = plat::GetDriveSpace(drive);
    if (!space)
        return -1;
    std::error_code ec;
    // The error_code overload reports a missing file as -2 instead of throwing.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec)
        return -2;
    // A file exactly as large as the free space counts as fitting.
    return space->freeBytes < size ? 0 : 1;
}

} // namespace searchplay
