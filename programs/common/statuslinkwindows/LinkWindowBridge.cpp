/*
 * Two thin adapters that let the status link library work with objects of the window layer.
 * LinkWindowBridge sends a message on to one target handle, and ListCtrlBridge turns list calls
 * into calls on a CListCtrl held by reference, so that list must outlive the bridge. Neither keeps
 * a copy of rows or messages: results come straight from the window or the list.
 */
#include "programs/common/statuslinkwindows/LinkWindowBridge.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Wnd.h"

namespace osprane {

LRESULT LinkWindowBridge::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The window can be destroyed while the handle is still held here, so it is tested at each
    // message.
    if (!m_target || !::IsWindow(m_target))
        return 0;
    return ::SendMessage(m_target, message, wParam, lParam);
}

bool ListCtrlBridge::IsListControl() const {
    return m_list.m_hWnd != nullptr;
}

void ListCtrlBridge::ModifyStyle(uint32_t remove, uint32_t add) {
    m_list.ModifyStyle(remove, add);
}

void ListCtrlBridge::SetExtendedStyle(uint32_t exStyle) {
    m_list.SetExtendedStyle(exStyle);
}

int ListCtrlBridge::InsertColumn(int column, const std::string& heading, int format, int width) {
    return m_list.InsertColumn(column, heading.c_str(), format, width);
}

int ListCtrlBridge::InsertItem(int item, const std::string& text, int image) {
    return m_list.InsertItem(item, text.c_str(), image);
}

bool ListCtrlBridge::SetItemText(int item, int subItem, const std::string& text) {
    return m_list.SetItemText(item, subItem, text.c_str());
}

bool ListCtrlBridge::SetItemData(int item, intptr_t data) {
    return m_list.SetItemData(item, static_cast<uintptr_t>(data));
}

intptr_t ListCtrlBridge::GetItemData(int item) const {
    return static_cast<intptr_t>(m_list.GetItemData(item));
}

bool ListCtrlBridge::DeleteItem(int item) {
    return m_list.DeleteItem(item);
}

bool ListCtrlBridge::DeleteAllItems() {
    return m_list.DeleteAllItems();
}

int ListCtrlBridge::GetItemCount() const {
    return m_list.GetItemCount();
}

int ListCtrlBridge::GetFirstSelected() const {
    // The search starts at -1, before the first row, so row 0 can be found too; with no row
    // selected the list answers -1.
    return m_list.GetNextItem(-1, LVNI_SELECTED);
}

// State and mask are both LVIS_FOCUSED, so the row's selection stays as it was.
void ListCtrlBridge::SetHotItem(int item) {
    // The newest row takes the focus mark, as a hot row shows.
    m_list.SetItemState(item, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ListCtrlBridge::SetBkColor(uint32_t colour) {
    m_list.SetBkColor(colour);
}

void ListCtrlBridge::SetTextBkColor(uint32_t colour) {
    m_list.SetTextBkColor(colour);
}

} // namespace osprane
