// The class procedure of report lists: everything a list does with a message, whatever object
// answers the window.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListViewWidget.h"
#include "platform/ui/Styles.h"

#include <QPointer>

#include <memory>

namespace ui {

struct ListState {
    CImageList* small = nullptr;
    CImageList* stateImages = nullptr;
    DWORD exStyle = 0;
    HWND header = nullptr;
};

class ListProc {
public:
    ListProc(HWND hwnd, ListViewWidget* view, std::shared_ptr<ListState> state)
        : m_hwnd(hwnd), m_view(view), m_state(std::move(state)) {}
    bool operator()(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    QTreeWidgetItem* Item(int row) const {
        return (row >= 0 && row < m_view->topLevelItemCount()) ? m_view->topLevelItem(row) : nullptr;
    }
    int StateWidth() const {
        if (m_state->stateImages)
            return m_state->stateImages->GetImageSize().cx;
        return (m_state->exStyle & LVS_EX_CHECKBOXES) ? 16 : 0;
    }
    int IconWidth() const { return m_state->small ? m_state->small->GetImageSize().cx : 0; }
    void ApplyState(QTreeWidgetItem* item, UINT state, UINT mask);
    // ApplyState for a row already shown, telling the parent (LVN_ITEMCHANGED) when its state
    // image (the check box) changed.
    void ChangeState(int row, UINT state, UINT mask);
    void ShowDecorations(QTreeWidgetItem* item) const;
    int HitTest(LVHITTESTINFO* info, bool subItem) const;
    void NotifyMouse(UINT code, LPARAM lParam);
    bool Sort(const LVSORTCALL* call);

    HWND m_hwnd;
    QPointer<ListViewWidget> m_view;
    std::shared_ptr<ListState> m_state;
};

} // namespace ui
