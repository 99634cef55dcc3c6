/*
 * Keeps menus as plain data in one locked table of handles and builds Qt menus from it when
 * something has to be shown. CMenu and the free functions read and change the table through small
 * helpers, and FillMenu turns a menu's items into Qt actions that post a message or record a
 * choice. Windows refer to their bar and system menu by handle, and both are destroyed with the
 * window's widget. The mutex is not recursive: helpers that lock it must not be called with it
 * held, while DestroyLocked expects it held. SetMenu, GetSystemMenu and TrackPopupMenu work
 * through ui::OnUiThread.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OverlayWidget.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Popups inside popups; a menu that holds itself further down ends here.
constexpr int kMaxDepth = 16;
constexpr const char* kBandProperty = "dzMenuBand";
// HostOf casts whatever direct child bears this name to MenuBarHost, so no other child of a window
// may use it.
constexpr const char* kHostName = "dzMenuBarHost";

// One entry of a menu. In the table popup is set exactly when flags has MF_POPUP, because Append
// enforces it; readers therefore test popup alone.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct MenuData {
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> object; // the object FromHandle answers
};

// Guards the tables below and the handle counter. Readers copy the items out under it and release
// it before they touch Qt.
std::mutex g_lock;
std::map<HMENU, MenuData> g_menus;
// Only ever counts up, so the first handle is 1, null never names a menu, and a stale handle finds
// nothing instead of a newer menu.
uintptr_t g_lastHandle = 0;
// The handle is kept here, not the items: the Qt bar is rebuilt from g_menus.
std::map<HWND, HMENU> g_bars;
std::map<HWND, HMENU> g_systemMenus;
std::set<HWND> g_watched; // windows whose end destroys their menus

// The empty entry made here is what makes the handle valid; IsMenu and Append look for it.
HMENU NewMenu() {
    std::lock_guard guard(g_lock);
    const HMENU handle = reinterpret_cast<HMENU>(++g_lastHandle);
    g_menus[handle];
    return handle;
}

bool IsMenu(HMENU menu) {
    std::lock_guard guard(g_lock);
    return g_menus.count(menu) != 0;
}

// Takes the menu and its popups out of the table; their objects are handed back so that they
// are deleted outside the lock.
void DestroyLocked(HMENU menu, int depth, std::vector<std::unique_ptr<CMenu>>& objects) {
    auto it = g_menus.find(menu);
    if (it == g_menus.end())
        return;
    // The popups are copied out because erasing the entry destroys its items. The entry goes
    // before the recursion, so a menu that is reached again through a cycle is no longer found and
    // the walk stops there.
    std::vector<HMENU> popups;
    for (const MenuItem& item : it->second.items)
        if (item.popup)
            popups.push_back(item.popup);
    if (it->second.object)
        objects.push_back(std::move(it->second.object));
    g_menus.erase(it);
    if (depth < kMaxDepth)
        for (HMENU popup : popups)
            DestroyLocked(popup, depth + 1, objects);
}

// Answers a copy, so callers can walk the items without the lock. A menu that is gone looks like
// an empty one here; GetMenuItemCount tells the two apart.
std::vector<MenuItem> Items(HMENU menu) {
    std::lock_guard guard(g_lock);
    auto it = g_menus.find(menu);
    return it == g_menus.end() ? std::vector<MenuItem>{} : it->second.items;
}

// Adds the item at the end. A popup must be a live menu other than the one it is added to,
// otherwise nothing changes and false is answered. Longer loops are not refused: with B already in
// A, A can still be added to B, and the depth limit ends the walks through them.
bool Append(HMENU menu, MenuItem item) {
    std::lock_guard guard(g_lock);
    auto it = g_menus.find(menu);
    if (it == g_menus.end())
        return false;
    if (item.flags & MF_POPUP) {
        if (!item.popup || item.popup == menu || g_menus.count(item.popup) == 0)
            return false;
    } else {
        item.popup = nullptr;
    }
    it->second.items.push_back(std::move(item));
    return true;
}

bool AppendTemplate(HMENU menu, std::span<const ui::MenuTplItem> items, int depth) {
    for (const ui::MenuTplItem& t : items) {
        MenuItem item{t.flags, t.id, t.text ? t.text : "", nullptr};
        // Past the depth limit the popup stays null, and Append refuses an MF_POPUP item without a
        // handle, so a template nested too deeply fails to load instead of silently losing a
        // level.
        if ((t.flags & MF_POPUP) && depth < kMaxDepth) {
            item.popup = NewMenu();
            if (!AppendTemplate(item.popup, t.popup, depth + 1))
                return false;
        }
        if (!Append(menu, std::move(item)))
            return false;
    }
    return true;
}

// Searches depth first, so of two commands with the same id the one met first in menu order wins.
// A popup's own id is never compared. The match is copied into found because the nested item lists
// are temporary copies; the answer points at found, or is null.
const MenuItem* FindByCommand(const std::vector<MenuItem>& items, UINT id, int depth, MenuItem& found) {
    for (const MenuItem& item : items) {
        if (item.popup) {
            if (depth < kMaxDepth && FindByCommand(Items(item.popup), id, depth + 1, found))
                return &found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            found = item;
            return &found;
        }
    }
    return nullptr;
}

bool Enabled(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
}

// WM_COMMAND carries the id in the low word with notification code 0 in the high word, and lparam
// 0 says that no control sent it. WM_SYSCOMMAND carries the id as it is, for example 0xF060 for
// SC_CLOSE.
void PostChoice(HWND hwnd, UINT message, UINT id) {
    const WPARAM wParam = message == WM_COMMAND ? MAKEWPARAM(id, 0) : static_cast<WPARAM>(id);
    ::PostMessage(hwnd, message, wParam, 0);
}

using Chooser = std::function<void(UINT)>;

// Fills a Qt menu with the items of a menu; a chosen item is handed to the chooser.
void FillMenu(QMenu* target, HMENU menu, const Chooser& choose, int depth) {
    // clear() removes the actions, but submenus made by addMenu are children of the target and
    // would pile up with each refill, so they are deleted first.
    for (QMenu* sub : target->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete sub;
    target->clear();
    for (const MenuItem& item : Items(menu)) {
        if (item.flags & MF_SEPARATOR) {
            target->addSeparator();
        } else if (item.popup) {
            QMenu* sub = target->addMenu(ui::ToQString(item.text));
            sub->setEnabled(Enabled(item));
            if (depth < kMaxDepth)
                FillMenu(sub, item.popup, choose, depth + 1);
        } else {
            QAction* action = target->addAction(ui::ToQString(item.text));
            action->setEnabled(Enabled(item));
            // Only checked items are made checkable. Qt may toggle the action when it is clicked,
            // but the flags in the table do not change, and the next fill shows them again.
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            const UINT id = item.id;
            // The lambda holds its own copies of the chooser and the id, since both the item and
            // the chooser reference may be gone when the action fires.
            QObject::connect(action, &QAction::triggered, [choose, id] { choose(id); });
        }
    }
}

// Fills a Qt menu whose chosen item posts the message to the window.
void FillMenu(QMenu* target, HMENU menu, HWND hwnd, UINT message, int depth) {
    FillMenu(target, menu, Chooser([hwnd, message](UINT id) { PostChoice(hwnd, message, id); }), depth);
}

// True when the menu (or one of its enabled popups) holds an enabled command of that id.
bool HasEnabledCommand(HMENU menu, UINT id, int depth) {
    for (const MenuItem& item : Items(menu)) {
        if (!Enabled(item) || (item.flags & MF_SEPARATOR))
            continue;
        if (item.popup) {
            if (depth < kMaxDepth && HasEnabledCommand(item.popup, id, depth + 1))
                return true;
        } else if (item.id == id) {
            return true;
        }
    }
    return false;
}

// A popup menu of TrackPopupMenu: Run shows it with Qt and waits in the menu's own loop.
class PopupRun : public ui::PopupMenuRun {
public:
    PopupRun(HMENU menu, HWND owner, POINT point, UINT flags)
        : m_menu(menu), m_owner(owner), m_point(point), m_flags(flags) {}
    HMENU Menu() const override { return m_menu; }
    HWND Owner() const override { return m_owner; }
    POINT Point() const override { return m_point; }
    UINT Flags() const override { return m_flags; }
    UINT Chosen() const override { return m_chosen; }
    // Records the choice after checking it against the menu. Id 0 means that nothing was chosen
    // and is accepted without a lookup; a refused id leaves the earlier choice in place.
    bool Choose(UINT id) override {
        if (id != 0 && !HasEnabledCommand(m_menu, id, 0))
            return false;
        m_chosen = id;
        return true;
    }
    void Run() override {
        ui::WindowData* d = ui::HandleTable::Data(m_owner);
        // On the heap, as a message box: a menu whose owner goes while it is open goes with it,
        // and the end request dismisses it before the program's windows go.
        QPointer<QMenu> menu = new QMenu(d ? d->widget.data() : nullptr);
        FillMenu(menu, m_menu, Chooser([this](UINT id) { Choose(id); }), 0);
        // The size is known only once the items are in, and the alignment flags need it to find
        // the top left corner.
        const QSize size = menu->sizeHint();
        const POINT at = ui::PopupMenuPlace(m_point, m_flags, size.width(), size.height());
        {
            // Dismissing from outside clears the choice before closing, so the caller sees 0. The
            // mark lives only inside this block and ends before the menu is deleted; the QPointer
            // is tested because the owner may have taken the menu with it.
            ui::OpenModalMark open(menu.data(), [this, &menu] {
                m_chosen = 0;
                if (menu)
                    menu->close();
            });
            menu->exec(QPoint(at.x, at.y));
        }
        delete menu.data();
    }

private:
    HMENU m_menu;
    HWND m_owner;
    POINT m_point;
    UINT m_flags;
    UINT m_chosen = 0;
};

// The menu bar of one window: it keeps the bar across the top of the widget at the band's height.
class MenuBarHost : public QObject {
public:
    MenuBarHost(QWidget* window, HWND hwnd) : QObject(window), m_window(window), m_hwnd(hwnd) {
        setObjectName(QString::fromLatin1(kHostName));
        m_bar = new QMenuBar(window);
        // A native bar could be moved out of the window by the platform, and the band reserved for
        // it would then stand empty.
        m_bar->setNativeMenuBar(false);
        window->installEventFilter(this);
    }
    ~MenuBarHost() override { delete m_bar.data(); }

    QMenuBar* Bar() const { return m_bar.data(); }

    // Builds the bar from the menu; answers the band's height.
    int Build(HMENU menu) {
        m_bar->clear();
        // As in FillMenu, clearing the bar leaves its old drop-down menus behind as children.
        for (QMenu* sub : m_bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            delete sub;
        const HWND hwnd = m_hwnd;
        for (const MenuItem& item : Items(menu)) {
            if (item.flags & MF_SEPARATOR) {
                m_bar->addSeparator();
            } else if (item.popup) {
                QMenu* sub = m_bar->addMenu(ui::ToQString(item.text));
                sub->setEnabled(Enabled(item));
                // The handle is captured, not the items, so each opening reads the table afresh.
                // Items directly on the bar have no such refresh and change only when Build runs
                // again.
                const HMENU popup = item.popup;
                FillMenu(sub, popup, hwnd, WM_COMMAND, 1);
                // Items changed since the bar was built show the next time the popup opens.
                QObject::connect(sub, &QMenu::aboutToShow, sub,
                                 [sub, popup, hwnd] { FillMenu(sub, popup, hwnd, WM_COMMAND, 1); });
            } else {
                QAction* action = m_bar->addAction(ui::ToQString(item.text));
                action->setEnabled(Enabled(item));
                const UINT id = item.id;
                QObject::connect(action, &QAction::triggered,
                                 [hwnd, id] { PostChoice(hwnd, WM_COMMAND, id); });
            }
        }
        // Measured after the items are added. At least 1, so that a band of 0 always means a
        // window without a bar.
        m_band = std::max(1, m_bar->sizeHint().height());
        m_bar->setGeometry(0, 0, m_window->width(), m_band);
        m_bar->show();
        m_bar->raise();
        return m_band;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the width follows the window; the height stays as Build measured it. The event is
        // passed on, so the window still handles its own resize.
        if (watched == m_window && event->type() == QEvent::Resize && m_bar)
            m_bar->setGeometry(0, 0, m_window->width(), m_band);
        return false;
    }

private:
    QPointer<QWidget> m_window;
    HWND m_hwnd;
    QPointer<QMenuBar> m_bar;
    int m_band = 0;
};

MenuBarHost* HostOf(QWidget* window) {
    // The host has no meta-object of its own: it is found by its name.
    return static_cast<MenuBarHost*>(
        window->findChild<QObject*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly));
}

// Puts the band of the menu bar at the top of the window (or takes it away): the children move
// with the client area and the window grows by the band, so the client area keeps its size.
void SetBand(QWidget* window, int band) {
    // Works by the difference from the present band. Going from 0 to 24 moves the children down 24
    // and makes a 300 pixel window 324 high; going back to 0 undoes both, and a rebuild of the
    // same height moves nothing.
    const int delta = band - ui::MenuBand(window);
    if (delta == 0)
        return;
    window->setProperty(kBandProperty, band);
    window->setContentsMargins(0, band, 0, 0);
    MenuBarHost* host = HostOf(window);
    for (QObject* object : window->children()) {
        // Separate windows, the bar itself and overlays do not belong to the client area and keep
        // their positions.
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || (host && child == host->Bar()) ||
            dynamic_cast<ui::OverlayWidget*>(child))
            continue;
        child->move(child->pos() + QPoint(0, delta));
    }
    window->resize(window->width(), window->height() + delta);
}

void DestroyWindowMenus(HWND hwnd) {
    // Declared before the guard, so it is destroyed after it: the CMenu objects are deleted once
    // the lock is free.
    std::vector<std::unique_ptr<CMenu>> objects;
    std::lock_guard guard(g_lock);
    for (auto* table : {&g_bars, &g_systemMenus}) {
        if (auto it = table->find(hwnd); it != table->end()) {
            DestroyLocked(it->second, 0, objects);
            table->erase(it);
        }
    }
    g_watched.erase(hwnd);
}

// The window's menus go with it.
void Watch(HWND hwnd, QWidget* widget) {
    {
        std::lock_guard guard(g_lock);
        // Only the first call for a window connects, however often its menus are set;
        // DestroyWindowMenus takes the mark away again.
        if (!g_watched.insert(hwnd).second)
            return;
    }
    // Only the handle is captured, because the widget is already being torn down when destroyed is
    // emitted.
    QObject::connect(widget, &QObject::destroyed, [hwnd] { DestroyWindowMenus(hwnd); });
}

HMENU SystemMenuOf(HWND hwnd) {
    std::lock_guard guard(g_lock);
    auto it = g_systemMenus.find(hwnd);
    return it == g_systemMenus.end() ? nullptr : it->second;
}

// Alt+Space over a window that has a system menu opens it at the window's top left corner.
class SystemMenuKey : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Exactly Alt must be held, the keypad flag aside: Alt+Shift+Space passes through
        // untouched.
        if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* top = widget ? widget->window() : nullptr;
        ui::WindowData* d = top ? ui::HandleTable::FromWidget(top) : nullptr;
        const HMENU menu = d ? SystemMenuOf(d->hwnd) : nullptr;
        // Only windows for which GetSystemMenu has made a menu have an entry; for others the key
        // goes on to its usual receiver.
        if (!menu)
            return false;
        auto* popup = new QMenu(top);
        // popup() returns at once, unlike exec() in PopupRun, so the menu has to delete itself
        // when it closes.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        FillMenu(popup, menu, d->hwnd, WM_SYSCOMMAND, 0);
        popup->popup(top->mapToGlobal(QPoint(0, 0)));
        return true;
    }
};

void InstallSystemMenuKey() {
    // One filter serves the whole application and is its child. The QPointer goes null with the
    // application, so a later one gets a new filter.
    static QPointer<SystemMenuKey> filter;
    if (!filter && QCoreApplication::instance()) {
        filter = new SystemMenuKey;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

// The standard items of a system menu, by the styles that allow them.
struct SystemItem {
    DWORD style; // 0: always
    UINT id;
    const char* text;
};
// SC_CLOSE must stay last, since GetSystemMenu puts the separator just before it. In the text, &
// marks the mnemonic and the part after the tab is shown in the shortcut column.
constexpr SystemItem kSystemItems[] = {
    {WS_MINIMIZEBOX, SC_MINIMIZE, "Mi&nimize"},
    {WS_MAXIMIZEBOX, SC_MAXIMIZE, "Ma&ximize"},
    {0, SC_CLOSE, "&Close\tAlt+F4"},
};

} // namespace

namespace ui {

int MenuBand(const QWidget* widget) {
    return widget ? widget->property(kBandProperty).toInt() : 0;
}

// The point is the corner, edge or centre the flags name. For (500, 400) and a menu of 120 by 80,
// right and bottom alignment give (380, 320), and centring both ways gives (440, 360). Right wins
// over centre and bottom over vertical centre when both are set.
POINT PopupMenuPlace(POINT point, UINT flags, int width, int height) {
    POINT at = point;
    if (flags & TPM_RIGHTALIGN)
        at.x -= width;
    else if (flags & TPM_CENTERALIGN)
        at.x -= width / 2;
    if (flags & TPM_BOTTOMALIGN)
        at.y -= height;
    else if (flags & TPM_VCENTERALIGN)
        at.y -= height / 2;
    return at;
}

} // namespace ui

CMenu::~CMenu() {
    if (m_hMenu && !m_borrowed)
        ::DestroyMenu(m_hMenu);
}

// Makes the object on first request and answers the same one until the menu is destroyed. The
// table owns it, so callers must not delete it or keep it past the menu.
CMenu* CMenu::FromHandle(HMENU menu) {
    std::lock_guard guard(g_lock);
    auto it = g_menus.find(menu);
    if (it == g_menus.end())
        return nullptr;
    if (!it->second.object) {
        it->second.object = std::make_unique<CMenu>();
        it->second.object->m_hMenu = menu;
        it->second.object->m_borrowed = true;
    }
    return it->second.object.get();
}

BOOL CMenu::Attach(HMENU menu) {
    if (m_hMenu || !menu || m_borrowed)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// An owning object lets go, so its destructor leaves the menu alive. A borrowed one answers its
// handle and keeps it, since it had nothing to give up.
HMENU CMenu::Detach() {
    if (m_borrowed)
        return m_hMenu;
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu();
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::LoadMenu(const ui::MenuTemplate& tpl) {
    if (!CreateMenu())
        return FALSE;
    if (!AppendTemplate(m_hMenu, tpl.items, 0)) {
        DestroyMenu();
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    const HMENU menu = m_hMenu;
    if (!m_borrowed)
        m_hMenu = nullptr;
    // A borrowed object goes with its menu: nothing of it is touched after this call.
    return ::DestroyMenu(menu);
}

// idNewItem is a popup handle or a command id, depending on MF_POPUP. A CMenu that created the
// popup must detach it afterwards, or its destructor destroys the popup while this menu still
// refers to it.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, const char* text) {
    MenuItem item{flags, 0, text ? text : "", nullptr};
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idNewItem);
    else
        item.id = static_cast<UINT>(idNewItem);
    return Append(m_hMenu, std::move(item)) ? TRUE : FALSE;
}

int CMenu::GetMenuItemCount() const {
    std::lock_guard guard(g_lock);
    auto it = g_menus.find(m_hMenu);
    return it == g_menus.end() ? -1 : static_cast<int>(it->second.items.size());
}

// For a command 101, a separator and a popup, positions 0, 1 and 2 answer 101, 0 and 0xFFFFFFFF.
UINT CMenu::GetMenuItemID(int pos) const {
    const std::vector<MenuItem> items = Items(m_hMenu);
    if (pos < 0 || static_cast<size_t>(pos) >= items.size() || items[static_cast<size_t>(pos)].popup)
        return static_cast<UINT>(-1);
    const MenuItem& item = items[static_cast<size_t>(pos)];
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

int CMenu::GetMenuString(UINT idOrPos, std::string& text, UINT flags) const {
    text.clear();
    const std::vector<MenuItem> items = Items(m_hMenu);
    // A position counts in this menu only, but can name a popup and give its title; a command id
    // is also looked for in the popups.
    if (flags & MF_BYPOSITION) {
        if (idOrPos < items.size())
            text = items[idOrPos].text;
    } else {
        MenuItem found;
        if (FindByCommand(items, idOrPos, 0, found))
            text = found.text;
    }
    return static_cast<int>(text.size());
}

CMenu* CMenu::GetSubMenu(int pos) const {
    const std::vector<MenuItem> items = Items(m_hMenu);
    if (pos < 0 || static_cast<size_t>(pos) >= items.size() || !items[static_cast<size_t>(pos)].popup)
        return nullptr;
    return FromHandle(items[static_cast<size_t>(pos)].popup);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    return ui::OnUiThread([&]() -> BOOL {
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (!d || !d->widget || (d->style & WS_CHILD) || (menu && !IsMenu(menu)))
            return FALSE;
        QWidget* window = d->widget.data();
        {
            // The lock is released before Watch and Build, which take it themselves. A replaced or
            // removed bar menu is only unlinked here, not destroyed: its handle is again the
            // caller's to destroy.
            std::lock_guard guard(g_lock);
            if (menu)
                g_bars[hwnd] = menu;
            else
                g_bars.erase(hwnd);
        }
        Watch(hwnd, window);
        if (!menu) {
            // The host deletes its bar, so the bar is gone before SetBand moves the remaining
            // children up.
            delete HostOf(window);
            SetBand(window, 0);
            return TRUE;
        }
        MenuBarHost* host = HostOf(window);
        if (!host)
            host = new MenuBarHost(window, hwnd);
        SetBand(window, host->Build(menu));
        return TRUE;
    });
}

HMENU GetMenu(HWND hwnd) {
    std::lock_guard guard(g_lock);
    auto it = g_bars.find(hwnd);
    return it == g_bars.end() ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND hwnd) {
    const HMENU menu = GetMenu(hwnd);
    // Setting the same handle again reuses the host and rebuilds the bar from the table, which
    // also adjusts the band if its height changed.
    return menu ? SetMenu(hwnd, menu) : FALSE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    return ui::OnUiThread([&]() -> HMENU {
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (!d || !d->widget || !(d->style & WS_SYSMENU))
            return nullptr;
        HMENU menu = SystemMenuOf(hwnd);
        // Revert only throws the changed menu away; the next call without revert builds the
        // standard items anew.
        if (revert) {
            if (menu) {
                std::vector<std::unique_ptr<CMenu>> objects;
                std::lock_guard guard(g_lock);
                DestroyLocked(menu, 0, objects);
                g_systemMenus.erase(hwnd);
            }
            return nullptr;
        }
        if (menu)
            return menu;
        menu = NewMenu();
        // Set once minimise or maximise has been added, so the separator appears only with
        // something above it: a window with just a minimise box gets Minimize, separator, Close,
        // and one with neither gets Close alone.
        bool sizing = false;
        for (const SystemItem& item : kSystemItems) {
            if (item.style && !(d->style & item.style))
                continue;
            if (item.id == SC_CLOSE && sizing)
                Append(menu, MenuItem{MF_SEPARATOR, 0, {}, nullptr});
            Append(menu, MenuItem{MF_STRING, item.id, item.text, nullptr});
            sizing = sizing || item.id != SC_CLOSE;
        }
        {
            std::lock_guard guard(g_lock);
            g_systemMenus[hwnd] = menu;
        }
        Watch(hwnd, d->widget.data());
        InstallSystemMenuKey();
        return menu;
    });
}

BOOL DestroyMenu(HMENU menu) {
    std::vector<std::unique_ptr<CMenu>> objects;
    std::lock_guard guard(g_lock);
    if (g_menus.count(menu) == 0)
        return FALSE;
    DestroyLocked(menu, 0, objects);
    // The menu may still be some window's bar or system menu; its entries go too, so that GetMenu
    // does not answer a dead handle.
    for (auto* table : {&g_bars, &g_systemMenus})
        for (auto it = table->begin(); it != table->end();)
            it = it->second == menu ? table->erase(it) : std::next(it);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    return ui::OnUiThread([&]() -> BOOL {
        if (!IsMenu(menu) || !IsWindow(hwnd))
            return FALSE;
        PopupRun run(menu, hwnd, POINT{x, y}, flags);
        const UINT chosen = ui::CurrentPrompter().TrackPopupMenu(run);
        // With TPM_RETURNCMD the answer is the chosen id, 0 for none, and nothing is posted.
        // Without it TRUE means only that the menu was run, even if the user chose nothing.
        if (flags & TPM_RETURNCMD)
            return static_cast<BOOL>(chosen);
        if (chosen)
            PostChoice(hwnd, WM_COMMAND, chosen);
        return TRUE;
    });
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, rect);
}
