// What the templates and the windows built from them share: a table of control texts taken from
// the string table, the numbers written on rows of camera and preset buttons, the maker of a
// window's camera buttons, and the joining of template row tables, so a row group several windows
// write alike is written once.
#pragma once

#include "platform/ui/DialogTemplate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

class CWnd;

namespace ui {

// A control's text: the control by id, its text by string id.
struct Caption {
    int id;
    uint32_t text;
};

// What a caption whose string the table lacks does to its control.
enum class MissingText : uint8_t {
    Clear,        // the control's text is emptied
    KeepTemplate, // the control keeps the text it has (the template's)
};

// Sets each control's text from the string table, in the table's order. A control the window
// lacks is passed over.
void ApplyCaptions(CWnd& wnd, std::span<const Caption> captions, MissingText missing = MissingText::Clear);
inline void ApplyCaptions(CWnd& wnd, std::initializer_list<Caption> captions,
                          MissingText missing = MissingText::Clear) {
    ApplyCaptions(wnd, std::span<const Caption>(captions.begin(), captions.size()), missing);
}

// The numbers written on a row of camera or preset buttons and on the 42 day cells of a month
// calendar (six weeks), "1" to "42".
inline constexpr std::array<const char*, 42> kNumberTexts = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28",
    "29", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39", "40", "41", "42"};

// Where a block of buttons lies, in dialog units: the first button's corner, the buttons' size, how
// many make a line, the step from one button to the next along a line and from one line to the
// next. Lines run across (step x, next line y) or down (step y, next line x) as the window has them.
struct ButtonGrid {
    int x;
    int y;
    int cx;
    int cy;
    int perLine;
    int stepX = 0;
    int stepY = 0;
    int lineX = 0;
    int lineY = 0;
};

// The buttons of a camera row: one for each camera a site has.
inline constexpr std::size_t kCameraButtons = 16;

// Camera n's button of a grid (n from 0), of kind Button.
constexpr DlgItem GridButton(const ButtonGrid& grid, int n, int id, const char* text, DWORD style) {
    const int along = n % grid.perLine;
    const int line = n / grid.perLine;
    return {Ctl::Button,
            id,
            grid.x + along * grid.stepX + line * grid.lineX,
            grid.y + along * grid.stepY + line * grid.lineY,
            grid.cx,
            grid.cy,
            text,
            style};
}

// The 16 camera buttons of a template, ids from firstId on, each with its own text (by default the
// camera's number, "1" to "16").
constexpr std::array<DlgItem, kCameraButtons>
CameraButtons(int firstId, const ButtonGrid& grid, DWORD style,
              std::span<const char* const> texts = kNumberTexts) {
    std::array<DlgItem, kCameraButtons> rows{};
    for (std::size_t n = 0; n < kCameraButtons; ++n) {
        const int camera = static_cast<int>(n);
        rows[n] = GridButton(grid, camera, firstId + camera, texts[n], style);
    }
    return rows;
}

// The same with one text on every button.
constexpr std::array<DlgItem, kCameraButtons> CameraButtons(int firstId, const ButtonGrid& grid, DWORD style,
                                                            const char* text) {
    std::array<DlgItem, kCameraButtons> rows{};
    for (std::size_t n = 0; n < kCameraButtons; ++n) {
        const int camera = static_cast<int>(n);
        rows[n] = GridButton(grid, camera, firstId + camera, text, style);
    }
    return rows;
}

namespace detail {
template <typename T> struct RowCount;
template <std::size_t N> struct RowCount<DlgItem[N]> { static constexpr std::size_t value = N; };
template <std::size_t N> struct RowCount<std::array<DlgItem, N>> { static constexpr std::size_t value = N; };
} // namespace detail

// A template's rows: the groups' rows one after the other, in the order given. Each group is a
// plain table of rows or an array a maker returned.
template <typename... Groups> constexpr auto JoinRows(const Groups&... groups) {
    std::array<DlgItem, (detail::RowCount<std::remove_cv_t<Groups>>::value + ...)> rows{};
    std::size_t at = 0;
    auto append = [&](const auto& group) {
        for (const DlgItem& row : group)
            rows[at++] = row;
    };
    (append(groups), ...);
    return rows;
}

} // namespace ui
