// Accelerator tables: keys that stand for commands. A table is a constant beside its window class
// (as a dialog's template is), loaded by reference; TranslateAccelerator, called from a window's
// PreTranslateMessage, turns a matching key into WM_COMMAND (code 1) sent to the window.
#pragma once

#include "platform/ui/Keys.h"
#include "platform/ui/WinDefs.h"

#include <span>

struct MSG;

// Flags of an entry: a virtual key (else a character), and the modifiers it needs.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

struct HACCEL__;
using HACCEL = HACCEL__*;

namespace ui {

struct AccelTemplate {
    UINT id;
    std::span<const ACCEL> entries;
};

} // namespace ui

// A table made from the template or from entries; null for an empty one. Tables live until
// destroyed.
HACCEL LoadAccelerators(const ui::AccelTemplate& tpl);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// When the message is a key (WM_KEYDOWN for virtual keys, WM_CHAR for characters) that the table
// holds with the modifiers now down, sends WM_COMMAND with the entry's command to the window and
// answers TRUE; otherwise FALSE and nothing is sent.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
