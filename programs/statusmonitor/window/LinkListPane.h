// CLinkListPane: what the memo and system-log tabs share. A list of records the connected site
// sent, newest first, beside a column of three buttons on the tabs' dark ground; each row keeps
// the id of its record, so an action on a row finds the record the row shows even after records
// arrived while another tab was shown; and the progress window of a list being received.
#pragma once

#include "platform/controls/ButtonST.h"
#include "platform/ui/Brush.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/View.h"
#include "programs/common/statuslinkwindows/progress/ProgressWnd.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class CLinkListPane : public CView {
public:
    static constexpr COLORREF kBackground = RGB(0, 32, 66);
    // What a tab puts in its column of buttons and its list.
    struct PaneButton {
        UINT id;
        const char* caption; // until the string table's text replaces it
        uint32_t textId;
    };
    struct Layout {
        UINT listId;
        DWORD listStyle;                   // added to a bordered report list
        std::array<PaneButton, 3> buttons; // top to bottom; the last is the default button
        int buttonHeight;
        // A tab that is a form: its list and buttons are its template's, where the template puts
        // them in its font's units, and the buttons are drawn by the tab (picture buttons).
        // Without one the list fills the tab beside a column of plain buttons.
        const ui::DlgTemplate* form = nullptr;
    };

    CListCtrl& List() { return m_list; }
    CProgressWnd* Progress() const { return m_pProgress.get(); }
    // The site has sent all records asked for (or has none).
    void CloseProgress();

protected:
    explicit CLinkListPane(const Layout& layout);
    ~CLinkListPane() override;

    CMainFrame* Frame() const;
    // The tab makes itself known to the frame.
    virtual void Register(CMainFrame& frame) = 0;
    virtual void InsertColumns() = 0;
    // The user closed the progress window: the site stops sending.
    virtual void OnProgressCancelled(CMainFrame& frame) = 0;

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

    // A record's time in the clock format of the monitor's settings.
    std::string TimeText(int32_t time) const;
    void ClearRows();
    void EnableButtons(BOOL enable);
    void BeginProgress(const char* title);

    // The record of a row, by the id the row keeps; null when the list no longer holds it.
    template <class Record> const Record* RecordOfRow(const std::list<Record>& records, int row) const {
        if (row < 0 || row >= m_list.GetItemCount())
            return nullptr;
        const auto id = static_cast<int32_t>(m_list.GetItemData(row));
        for (const Record& record : records)
            if (record.nID == id)
                return &record;
        return nullptr;
    }
    // Rows for every record of the list, which holds the newest at its head: inserting at the top
    // from the oldest puts the newest on top.
    template <class Record, class Insert> void RebuildRows(const std::list<Record>& records, Insert insert) {
        ClearRows();
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            insert(*it);
    }

    CButtonST& Button(size_t index) { return m_buttons[index]; }

    CListCtrl m_list;
    std::unique_ptr<CProgressWnd> m_pProgress;
    int m_nSelected = -1;

private:
    void TrackSelection();
    LRESULT OnProgressClosed(WPARAM, LPARAM);

    Layout m_layout;
    // Plain push buttons unless the form makes them owner-drawn.
    std::array<CButtonST, 3> m_buttons;
    CBrush m_brush;
    // A form's font, and its controls that no member has taken over.
    CFont m_font;
    std::vector<std::unique_ptr<CWnd>> m_templateControls;
};
