// What the templates and the windows built from them share: a table of control texts taken from
// the string table, the numbers written on rows of camera and preset buttons, and the joining of
// template row tables, so a row group several windows write alike is written once.
#pragma once

#include "platform/ui/DialogTemplate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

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

// A template's rows: head's followed by tail's.
template <std::size_t N, std::size_t M>
constexpr std::array<DlgItem, N + M> JoinRows(const DlgItem (&head)[N], const std::array<DlgItem, M>& tail) {
    std::array<DlgItem, N + M> rows{};
    for (std::size_t i = 0; i < N; ++i)
        rows[i] = head[i];
    for (std::size_t i = 0; i < M; ++i)
        rows[N + i] = tail[i];
    return rows;
}

} // namespace ui
