// The Schedule page's rules, Qt-free: the text of a grid cell, the mode boxes' states over a
// selection and what a click on each box does to a cell's flags, and the Send of schedule.dat and
// holiday.dat with the site's last acknowledged bytes as the change reference.
#pragma once

#include "platform/setupfiles/RecordSchedule.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// The five mode boxes, in the order of their state arrays.
enum ScheduleModeBox {
    kBoxContinuous = 0,
    kBoxMotion,
    kBoxSensor,
    kBoxPrealarm,
    kBoxObjectSensor,
    kModeBoxCount
};
// The control id of each box.
inline constexpr int kModeBoxIds[kModeBoxCount] = {1059, 1001, 1002, 1003, 1004};
// Three-state box values.
inline constexpr int kBoxClear = 0, kBoxChecked = 1, kBoxMixed = 2;

// The grid text of a cell: noneText when no flag is set, "C" for continuous, else "M" or (where
// the object mode is offered) "O", then ":S" and ":P" ("P" alone when nothing came before).
std::string ScheduleCellText(uint32_t flags, bool objectOffered, const std::string& noneText = "None");

// The box states over the selected cells: the first cell's flags, and 2 where a later cell
// differs. The O/S box tests sensor or object and stays clear when the object mode is not offered.
// No cells: every box clear.
std::array<int, kModeBoxCount> ModeBoxStates(std::span<const uint32_t> cellFlags, bool objectOffered);

// A cell's flags after a click left box in the state checked (a click on a mixed box clears it).
uint32_t ApplyModeBox(ScheduleModeBox box, bool checked, uint32_t flags);

// The boxes a click also changes before the states are refreshed: each entry the box's new state,
// or -1 where the box keeps its state. After C the page keeps these states without a refresh.
std::array<int, kModeBoxCount> ModeBoxSideEffects(ScheduleModeBox box, bool checked);

// Send of the schedule page. The reference of the change test is what the site last took as the
// page shows it: the files as the schedule read them (a file it could not read shows, and counts,
// as the schedule it then holds, so an unedited Send never replaces it), moved on only by an upload
// that succeeded, so a failed upload is retried by the next Send.
class CScheduleSendState {
public:
    enum Result {
        kNothingToSend = 0,
        kSent = 1,
        kScheduleUploadFailed = -1,
        kHolidayUploadFailed = -2,
        kSaveFailed = -3
    };
    // upload(name) sends the site folder's file of that name; notify() tells the site (820).
    using Upload = std::function<bool(const std::string& name)>;
    using Notify = std::function<void()>;

    explicit CScheduleSendState(std::string siteFolder);
    // After the fetch: the two files as the schedule read them become the reference.
    void TakeLoaded(const CSRecordSchedule& schedule);
    // Saves both files, uploads the changed ones (schedule.dat first; a failure stops the rest)
    // and tells the site when one changed and every upload succeeded.
    Result Send(const CSRecordSchedule& schedule, const Upload& upload, const Notify& notify);

    std::string SchedulePath() const;
    std::string HolidayPath() const;

private:
    std::string m_folder;
    std::optional<std::string> m_schedule; // bytes the site last took; none when unknown
    std::optional<std::string> m_holiday;
};
