// Menus of the class library's model: a window's menu bar with its drop-down menus, built in code
// or from a menu template (a constant table beside the window class, as a dialog's template is),
// and a window's system menu. A chosen item posts WM_COMMAND (the item's id, code 0, no control)
// to the window, an item of the system menu WM_SYSCOMMAND, so the command runs once the menu has
// closed. The window manager's own window menu cannot carry a program's items: the system menu
// opens on Alt+Space over its window. A menu bar takes a band at the top of its window; the client
// area starts below the band and keeps the size it had, as with a template that names a menu.
#pragma once

#include "platform/ui/WinDefs.h"

#include <span>
#include <string>

class CWnd;
class QWidget;

// A menu handle: names one menu while it exists; handles are never reused.
struct HMENU__;
using HMENU = HMENU__*;

// Item flags of AppendMenu and of menu templates.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Flags of TrackPopupMenu: where the menu lies against the point, and whether the command is
// answered (TPM_RETURNCMD) instead of posted to the owner as WM_COMMAND.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

namespace ui {

// One item of a menu template: a command (id and text), a separator (MF_SEPARATOR) or a popup
// (MF_POPUP) with its own items.
struct MenuTplItem {
    UINT flags;
    UINT id;
    const char* text;
    std::span<const MenuTplItem> popup = {};
};

struct MenuTemplate {
    UINT id;
    std::span<const MenuTplItem> items;
};

// Height in pixels of the menu bar at the top of a window's widget; 0 without one.
int MenuBand(const QWidget* widget);

} // namespace ui

class CMenu {
public:
    CMenu() = default;
    // Destroys the menu it still holds (a menu given to a window is detached first).
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    // The object of a live menu (kept by the layer until the menu is destroyed); null for a handle
    // that is gone.
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // A menu bar with the template's items.
    BOOL LoadMenu(const ui::MenuTemplate& tpl);
    // Destroys the menu and its popups.
    BOOL DestroyMenu();

    // A command (id and text), a separator (MF_SEPARATOR) or a popup (MF_POPUP with the popup's
    // handle in place of the id; the popup then belongs to this menu).
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, const char* text = nullptr);
    int GetMenuItemCount() const;
    // The command id of the item at a position; 0 for a separator, -1 (as UINT) for a popup or no
    // such item.
    UINT GetMenuItemID(int pos) const;
    // The text of an item by command id (MF_BYCOMMAND, popups searched too) or by position
    // (MF_BYPOSITION); its length, 0 when there is no such item.
    int GetMenuString(UINT idOrPos, std::string& text, UINT flags) const;
    CMenu* GetSubMenu(int pos) const;
    // Shows the menu as a popup at a screen point and waits for the choice (through the prompter).
    // The chosen command is posted to wnd as WM_COMMAND, or answered with TPM_RETURNCMD (0: none).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect = nullptr);

private:
    bool m_borrowed = false; // the layer's own object of a handle: never destroys it
};

// The window's menu bar (null: none). The window destroys its menu bar when it is destroyed.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Shows the changes made to the window's menu bar since it was set.
BOOL DrawMenuBar(HWND hwnd);
// The window's system menu, made on first use with the items its styles allow (minimise,
// maximise, close); with revert the window goes back to the standard menu and null is answered.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL DestroyMenu(HMENU menu);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);

namespace ui {
// Where a popup menu of that size opens for the point and TPM_ alignment flags (its top left).
POINT PopupMenuPlace(POINT point, UINT flags, int width, int height);
} // namespace ui
