// The status link's hidden windows tell their owner through a MsgWindow; a program whose owner is a
// window of the window layer hands the library this bridge instead. Both live on the one message
// core, so what the library sends to the bridge reaches the layer's window at once, on the same
// thread, through the window's own procedure, and its answer comes back to the library.
// ListCtrlBridge lets the library's alarm list drive a report list control of the layer.
#pragma once

#include "libs/statuslink/ListControl.h"
#include "libs/statuslink/MsgWindow.h"
#include "platform/ui/WinDefs.h"

class CListCtrl;

namespace osprane {

class LinkWindowBridge : public MsgWindow {
public:
    // target: the layer's window the messages go to (null: they are dropped, answering 0).
    explicit LinkWindowBridge(::HWND target = nullptr) : m_target(target) {}
    void SetTarget(::HWND target) { m_target = target; }
    ::HWND Target() const { return m_target; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    ::HWND m_target;
};

class ListCtrlBridge : public ListControl {
public:
    explicit ListCtrlBridge(CListCtrl& list) : m_list(list) {}
    bool IsListControl() const override;
    void ModifyStyle(uint32_t remove, uint32_t add) override;
    void SetExtendedStyle(uint32_t exStyle) override;
    int InsertColumn(int column, const std::string& heading, int format, int width) override;
    int InsertItem(int item, const std::string& text, int image) override;
    bool SetItemText(int item, int subItem, const std::string& text) override;
    bool SetItemData(int item, intptr_t data) override;
    intptr_t GetItemData(int item) const override;
    bool DeleteItem(int item) override;
    bool DeleteAllItems() override;
    int GetItemCount() const override;
    int GetFirstSelected() const override;
    void SetHotItem(int item) override;
    void SetBkColor(uint32_t colour) override;
    void SetTextBkColor(uint32_t colour) override;

private:
    CListCtrl& m_list;
};

} // namespace osprane
