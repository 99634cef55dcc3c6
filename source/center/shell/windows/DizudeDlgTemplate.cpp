// Template 102: the main window's controls with their ids and captions. The skinned window places
// every control in code from the skin record, so the template only makes them: all stand at the
// top-left corner, owner-drawn, shown unless no layout ever places them.
#include "source/center/shell/windows/DizudeDlgTemplate.h"

#include "platform/ui/DialogKit.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include <array>

namespace {

// The calendar's day cells, in cell order.
constexpr std::array<int, searchplay::kCalendarCells> BuildCalendarIds() {
    std::array<int, searchplay::kCalendarCells> ids{};
    for (int cell = 0; cell < searchplay::kCalendarCells; ++cell)
        ids[static_cast<size_t>(cell)] = searchplay::CalendarIdOfCell(cell);
    return ids;
}
constexpr std::array<int, searchplay::kCalendarCells> kCalendarIds = BuildCalendarIds();
static_assert(kCalendarIds[0] == IDC_CALENDAR_FIRST);
static_assert(kCalendarIds.size() <= ui::kNumberTexts.size(), "every day cell has its number");

constexpr int kTemplateItems = kMainSkinButtons + 4; // the buttons, two statics, the combo, the list
constexpr int kCell = 12;                            // every control's size in the template (dialog units)
constexpr int kMaxCell = 5;                          // the maximise button's width: under 10 pixels

constexpr std::array<ui::DlgItem, kTemplateItems> BuildItems() {
    std::array<ui::DlgItem, kTemplateItems> items{};
    int k = 0;
    auto button = [&](int id, const char* text, bool visible = true, int cx = kCell) {
        items[k++] = {ui::Ctl::Button, id, 0, 0, cx, kCell, text, BS_OWNERDRAW | (visible ? WS_VISIBLE : 0u)};
    };
    auto numbered = [&](int firstId, int count) {
        for (int n = 0; n < count; ++n)
            button(firstId + n, ui::kNumberTexts[n]);
    };

    // Main commands.
    button(IDC_MAIN_CLOSE, "Close");
    button(IDC_SETUP, "Setup");
    button(IDC_SEARCH, "Search");
    button(IDC_CONNECT, "Connect");
    button(IDC_CURRENT_SCREEN, "Current screen");
    button(IDC_DISCONNECT, "Disconnect");
    button(IDC_FAVORITES, "Favorites");
    // Division and full screen.
    button(IDC_DIVISION_4, "4 Division");
    button(IDC_DIVISION_9, "9 Division");
    button(IDC_DIVISION_16, "16 Division");
    button(IDC_FULL_SCREEN, "Full Screen");
    button(IDC_SITE_UP, "SITEUP");
    button(IDC_SITE_DOWN, "SITEDOWN");
    // The three rows under the video area.
    numbered(IDC_CAMERA_FIRST, 16);
    numbered(IDC_OUTPUT_FIRST, 16);
    numbered(IDC_SENSOR_FIRST, 16);
    // The PTZ panel.
    constexpr const char* kPtz[] = {"Up", "Down", "Left", "Right", "ZIN", "ZOUT", "TIN", "TOUT"};
    for (int n = 0; n < 8; ++n)
        button(IDC_PTZ_FIRST + n, kPtz[n]);
    button(IDC_IRIS_OPEN, "IRISO");
    button(IDC_IRIS_CLOSE, "IRISC");
    constexpr const char* kAux[] = {"C1", "C2", "C3", "C4"};
    for (int n = 0; n < 4; ++n)
        button(IDC_AUX_FIRST + n, kAux[n]);
    for (int n = 0; n < 5; ++n)
        button(IDC_PRESET_FIRST + n, ui::kNumberTexts[n]);
    button(IDC_PRESET_MODE, "Presset");
    for (int n = 5; n < 10; ++n)
        button(IDC_PRESET_FIRST + n + 1, ui::kNumberTexts[n]);
    constexpr const char* kSpeed[] = {"PTU", "PTD", "ZFU", "ZFD"};
    for (int n = 0; n < 4; ++n)
        button(IDC_PTZ_SPEED_FIRST + n, kSpeed[n]);
    // The keypad of an OEM variant.
    constexpr const char* kKeypad[] = {"Number Dis.", "KEY DEL", "Select CAM"};
    for (int n = 0; n < 3; ++n)
        button(IDC_KEYPAD_FIRST + n, kKeypad[n]);
    constexpr const char* kKeys[] = {"1", "2", "3", "A", "B", "C", "D"};
    for (int n = 0; n < 7; ++n)
        button(IDC_KEYPAD_KEY_FIRST + n, kKeys[n]);
    // The search layout.
    numbered(IDC_SEARCH_CAMERA_FIRST, 16);
    for (size_t n = 0; n < kCalendarIds.size(); ++n)
        button(kCalendarIds[n], ui::kNumberTexts[n]);
    constexpr const char* kDate[] = {"YU", "YD", "MU", "MD", "DU", "DD", "TU", "TD", "MU", "MD"};
    for (int n = 0; n < 10; ++n)
        button(IDC_DATE_SPINNER_FIRST + n, kDate[n]);
    constexpr const char* kPlay[] = {"BPlay", "STOP", "Play", "First", "-1", "+1", "Last"};
    for (int n = 0; n < 7; ++n)
        button(IDC_PLAY_FIRST + n, kPlay[n]);
    constexpr const char* kSteps[] = {"sU", "sD", "dU", "dU"};
    for (int n = 0; n < 4; ++n)
        button(IDC_SPEED_FIRST + n, kSteps[n]);
    constexpr const char* kTools[] = {"BReset", "OrgSize", "Save", "Print", "SaveCD", "BackUp"};
    for (int n = 0; n < 6; ++n)
        button(IDC_TOOL_FIRST + n, kTools[n]);
    // No layout shows the date list button; its command comes from the search panel.
    button(IDC_DATE_LIST, "SDATE", false);
    button(IDC_SLIDE_OPEN, "SBarD");
    button(IDC_SLIDE_CLOSE, "SBarU");
    // The window frame and tools.
    button(IDC_MINIMIZE, "Min");
    // Parked at -10,0 by the skinned window: narrow enough to stand wholly out of sight there.
    button(IDC_MAXIMIZE, "Max", true, kMaxCell);
    button(IDC_P2P, "P2P");
    button(IDC_AUDIO_PLAY_SET, "Audio Play Set");
    button(IDC_CAPTION_CLOSE, "Close");
    // Site list and help.
    button(IDC_ALL_CAMERAS, "All");
    button(IDC_SEARCH_SITE_DOWN, "SearchSiteDown");
    button(IDC_SHOW_TREE, "Show Tree");
    button(IDC_SEARCH_SITE_UP, "SearchSiteUP");
    button(IDC_ABOUT, "ABOUT");
    button(IDC_HELP, "HELP");
    // Only the layouts of the variant that has it place and show the log button.
    button(IDC_SHOW_LOG, "SHOWLOG", false);
    button(IDC_ALL_SEARCH_CAMERAS, "AllS");
    // Only the PTZ panel's presets show the pattern preset.
    button(IDC_PATTERN_PRESET, "Patten Preset", false);
    constexpr const char* kTop[] = {"Emergency", "Corvina", "Astra upgrade", "Backup", "Central Work"};
    for (int n = 0; n < 5; ++n)
        button(IDC_TOP_TOOL_FIRST + n, kTop[n]);

    items[k++] = {ui::Ctl::Static, IDC_PLAY_CAMERA, 0, 0, kCell, kCell, "Camera", SS_LEFT};
    items[k++] = {ui::Ctl::Static, IDC_PLAY_TIME, 0, 0, kCell, kCell, "Time", SS_LEFT};
    items[k++] = {ui::Ctl::ComboBox,
                  IDC_PATTERN_COMBO,
                  0,
                  0,
                  kCell * 5,
                  kCell * 8,
                  "",
                  WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS};
    items[k++] = {
        ui::Ctl::ListView, IDC_SITE_LIST, 0,  0,
        kCell * 6,         kCell * 8,     "", WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS};
    return items;
}
constexpr std::array<ui::DlgItem, kTemplateItems> kItems = BuildItems();

constexpr std::array<int, kMainSkinButtons> BuildButtonIds() {
    std::array<int, kMainSkinButtons> ids{};
    int k = 0;
    for (const ui::DlgItem& item : kItems)
        if (item.kind == ui::Ctl::Button)
            ids[k++] = item.id;
    return ids;
}
constexpr std::array<int, kMainSkinButtons> kButtonIds = BuildButtonIds();
static_assert(kButtonIds[kMainSkinButtons - 1] == IDC_TOP_TOOL_FIRST + 4,
              "every owner-drawn button is counted");

// 1024 x 768 pixels in the units of the template's font (6 x 13 pixels per 4 x 8 units).
constexpr ui::DlgTemplate kTemplate{CDizudeDlg::IDD, 0, 0, 683, 473, nullptr, WS_POPUP, nullptr, 0, kItems};

} // namespace

const ui::DlgTemplate& MainWindowTemplate() {
    return kTemplate;
}

std::span<const int> CalendarCellIds() {
    return kCalendarIds;
}

std::span<const int> MainSkinButtonIds() {
    return kButtonIds;
}
