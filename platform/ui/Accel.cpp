/*
 * Keeps accelerator tables in a map from handle to a copy of the entries, and turns a matching key
 * message into WM_COMMAND. One mutex guards the map and the handle counter. Translation finds the
 * command under the lock and sends it after letting go, so a command handler can create or destroy
 * tables without deadlock.
 */
#include "platform/ui/Accel.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::mutex g_lock;
std::map<HACCEL, std::vector<ACCEL>> g_tables;
uintptr_t g_lastHandle = 0;

constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;

BYTE ModifiersDown() {
    BYTE down = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        down |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        down |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        down |= FALT;
    return down;
}

// Characters match without regard to case only through their virtual key; a character entry is
// the character typed, with Alt as its only modifier.
bool Matches(const ACCEL& a, const MSG& msg, BYTE down) {
    // The modifiers must match exactly: an entry for Ctrl+S does not fire while Ctrl+Shift+S is
    // down.
    if (a.fVirt & FVIRTKEY)
        return msg.message == WM_KEYDOWN && msg.wParam == a.key && (a.fVirt & kModifiers) == down;
    return msg.message == WM_CHAR && msg.wParam == a.key && ((a.fVirt & FALT) != 0) == ((down & FALT) != 0);
}

} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0)
        return nullptr;
    std::lock_guard guard(g_lock);
    // Counting starts at 1, as null is the answer for an empty table.
    const auto handle = reinterpret_cast<HACCEL>(++g_lastHandle);
    g_tables[handle].assign(entries, entries + count);
    return handle;
}

HACCEL LoadAccelerators(const ui::AccelTemplate& tpl) {
    return CreateAcceleratorTable(tpl.entries.data(), static_cast<int>(tpl.entries.size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    std::lock_guard guard(g_lock);
    return g_tables.erase(table) ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!msg || !IsWindow(hwnd) || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR))
        return 0;
    WORD command = 0;
    {
        std::lock_guard guard(g_lock);
        auto it = g_tables.find(table);
        if (it == g_tables.end())
            return 0;
        const BYTE down = ModifiersDown();
        // The first matching entry wins, so order matters when two share a key.
        for (const ACCEL& a : it->second)
            if (Matches(a, *msg, down)) {
                command = a.cmd;
                break;
            }
    }
    // Zero means no match, so an entry whose cmd is 0 never sends anything.
    if (!command)
        return 0;
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}
