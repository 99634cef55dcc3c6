/*
 * Turns a cell's mode flags into grid text and box states, and applies a box click through one
 * table, kRules, indexed by the box. ApplyModeBox and ModeBoxSideEffects read the same row, so a
 * change to a rule must keep its flag masks and its side states in step. CScheduleSendState needs
 * TakeLoaded before Send; without it both files count as changed.
 */
#include "source/center/setup/ScheduleRules.h"

#include "source/center/common/AppUtil.h"
#include "source/center/setup/RecordFile.h"

#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t kC = RECORD_FLAG_CONTINUOUS, kM = RECORD_FLAG_MOTION, kS = RECORD_FLAG_SENSOR,
                   kO = RECORD_FLAG_OBJECT, kP = RECORD_FLAG_PREALARM;

// What a click does to a cell: checked clears then sets; cleared clears, and also clears
// pre-alarm when the cell is left with pre-alarm but none of the modes in lonelyUnless.
struct BoxRule {
    // The clear comes before the set, so a bit in both masks ends up set.
    uint32_t checkedClear, checkedSet;
    uint32_t clearedClear;
    uint32_t lonelyUnless; // 0: no extra clear
    // Boxes changed beside the clicked one: when checked, when cleared (-1 unchanged).
    std::array<int, kModeBoxCount> sideChecked, sideCleared;
};
constexpr int U = -1;
// Rows must stay in the order of ScheduleModeBox. Clearing M on M+P leaves P without S or O, so P
// goes too and the cell is empty; on M+S+P the result is S+P.
constexpr BoxRule kRules[kModeBoxCount] = {
    // C: continuous excludes every other mode.
    {kM | kS | kO | kP, kC, kC, 0, {U, 0, 0, 0, 0}, {U, U, U, U, U}},
    // M
    {kC, kM, kM, kS | kO, {0, U, U, U, U}, {0, U, U, U, U}},
    // S
    {kC | kS | kO, kS, kS, kM | kS | kO, {0, U, U, U, 0}, {0, U, U, U, 0}},
    // P: pre-alarm comes with motion when no other mode is there (see ApplyModeBox)
    {kC, kP, kP, 0, {0, U, U, U, U}, {0, U, U, U, U}},
    // O/S: object with sensor, and pre-alarm with them
    {kC | kS, kP | kS | kO, kS | kO, kM, {0, U, 0, 1, U}, {0, U, U, U, U}},
};

// An unreadable file gives nullopt, which stays distinct from an empty file and makes Send treat
// it as changed.
std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

std::string ScheduleCellText(uint32_t flags, bool objectOffered, const std::string& noneText) {
    if (!(flags & (kC | kM | kS | kO | kP)))
        return noneText;
    if (flags & kC)
        return "C";
    std::string text;
    // M takes the first place from O: M+O+S gives "M:S". S alone gives "O:S" where the object mode
    // is offered, else "S".
    if (flags & kM)
        text = "M";
    else if (objectOffered && (flags & (kS | kO)))
        text = "O";
    const auto append = [&text](const char* letter) {
        if (!text.empty())
            text += ':';
        text += letter;
    };
    if (flags & kS)
        append("S");
    if (flags & kP)
        append("P");
    return text;
}

std::array<int, kModeBoxCount> ModeBoxStates(std::span<const uint32_t> cellFlags, bool objectOffered) {
    std::array<int, kModeBoxCount> states{};
    const auto cellState = [objectOffered](uint32_t f) {
        return std::array<int, kModeBoxCount>{(f & kC) ? 1 : 0, (f & kM) ? 1 : 0, (f & kS) ? 1 : 0,
                                              (f & kP) ? 1 : 0, objectOffered && (f & (kS | kO)) ? 1 : 0};
    };
    for (size_t i = 0; i < cellFlags.size(); ++i) {
        const auto cell = cellState(cellFlags[i]);
        // A cell's own state is 0 or 1, so a box once set to kBoxMixed differs from every later
        // cell and stays mixed.
        for (int b = 0; b < kModeBoxCount; ++b) {
            if (i == 0)
                states[b] = cell[b];
            else if (states[b] != cell[b])
                states[b] = kBoxMixed;
        }
    }
    return states;
}

uint32_t ApplyModeBox(ScheduleModeBox box, bool checked, uint32_t flags) {
    const BoxRule& rule = kRules[box];
    if (checked) {
        uint32_t set = rule.checkedSet;
        // The test looks at the flags before the clear: a cell with C alone becomes M+P, while one
        // with S becomes S+P.
        if (box == kBoxPrealarm && !(flags & (kM | kS | kO)))
            set |= kM;
        return (flags & ~rule.checkedClear) | set;
    }
    flags &= ~rule.clearedClear;
    if (rule.lonelyUnless && (flags & kP) && !(flags & rule.lonelyUnless))
        flags &= ~kP;
    return flags;
}

std::array<int, kModeBoxCount> ModeBoxSideEffects(ScheduleModeBox box, bool checked) {
    return checked ? kRules[box].sideChecked : kRules[box].sideCleared;
}

CScheduleSendState::CScheduleSendState(std::string siteFolder) : m_folder(std::move(siteFolder)) {}

std::string CScheduleSendState::SchedulePath() const {
    return JoinSiteFile(m_folder, "schedule.dat");
}

std::string CScheduleSendState::HolidayPath() const {
    return JoinSiteFile(m_folder, "holiday.dat");
}

void CScheduleSendState::TakeLoaded(const CSRecordSchedule& schedule) {
    // Send compares byte for byte, so ToBytes must give exactly what SaveFile writes, or an
    // unedited schedule would count as changed.
    m_schedule = schedule.ToBytes();
    m_holiday = schedule.GetHolidayManager()->ToBytes();
}

CScheduleSendState::Result CScheduleSendState::Send(const CSRecordSchedule& schedule, const Upload& upload,
                                                    const Notify& notify) {
    // Both files are saved before either upload, so after a failed upload the local copy can be
    // newer than the site's. The change test therefore uses the kept bytes, not the previous local
    // file.
    if (!schedule.SaveFile(SchedulePath()) || !schedule.SaveHoliday(HolidayPath()))
        return kSaveFailed;
    const std::optional<std::string> scheduleNow = ReadWhole(SchedulePath());
    const std::optional<std::string> holidayNow = ReadWhole(HolidayPath());
    const bool scheduleChanged = !scheduleNow || !m_schedule || *scheduleNow != *m_schedule;
    const bool holidayChanged = !holidayNow || !m_holiday || *holidayNow != *m_holiday;
    if (scheduleChanged) {
        if (!upload("schedule.dat"))
            return kScheduleUploadFailed;
        // The reference moves right after its own upload. If holiday.dat then fails, the next Send
        // without further edits uploads holiday.dat alone and still notifies.
        m_schedule = scheduleNow;
    }
    if (holidayChanged) {
        if (!upload("holiday.dat"))
            return kHolidayUploadFailed;
        m_holiday = holidayNow;
    }
    if (!scheduleChanged && !holidayChanged)
        return kNothingToSend;
    notify();
    return kSent;
}
