// A dialog template: a constant table beside its dialog class giving the dialog's size, caption,
// style and font and its controls with their ids, rectangles (in dialog units), texts and styles.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstdint>
#include <span>

namespace ui {

// The kinds of controls a template places.
enum class Ctl : uint8_t {
    Button,
    Edit,
    Static,
    ComboBox,
    ListBox,
    ListView,
    TreeView,
    Tab,
    Progress,
    Slider,
    Spin,
    DateTime,
    MonthCal,
    Animate,
    ScrollBar,
    Custom, // a window of a class of the program's own, drawn by the object that takes it over
    IPAddress,
};

// One control. The dialog adds WS_CHILD; WS_VISIBLE must be given for a control that shows.
struct DlgItem {
    Ctl kind;
    int id;
    int x;
    int y;
    int cx;
    int cy;
    const char* text;
    DWORD style;
    DWORD exStyle = 0;
};

struct DlgTemplate {
    UINT id;
    int x;
    int y;
    int cx;
    int cy;
    const char* caption; // null: none
    DWORD style;
    const char* fontFace; // null: "MS Sans Serif"
    int fontSize;         // points; 0: 8
    std::span<const DlgItem> items;
};

} // namespace ui
