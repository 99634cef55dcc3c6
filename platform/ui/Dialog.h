// A dialog of the class library's model: built from its template, initialised by OnInitDialog,
// ended by OnOK, OnCancel or EndDialog, run modal through the prompter or modeless, with data
// exchange between its controls and its members.
#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Font.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <vector>

class CDataExchange;
class QEventLoop;

namespace ui {
class DialogRun;

// The size in pixels of four horizontal and eight vertical dialog units of a font: the average
// width of its letters and the height of its character cell, as the face that stands in for it
// draws them.
struct BaseUnits {
    double x;
    double y;
};
BaseUnits DialogBaseUnits(const CFont& font);
// The same for a template's font ("MS Sans Serif" 8 unless it names one).
BaseUnits TemplateBaseUnits(const DlgTemplate& tpl);
} // namespace ui

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(const ui::DlgTemplate& tpl, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally (through the prompter); answers the EndDialog result, -1 on failure.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless from its template; shown when the template says WS_VISIBLE.
    virtual BOOL Create(CWnd* parent = nullptr);
    BOOL Create(const ui::DlgTemplate& tpl, CWnd* parent = nullptr);
    // Ends a modal run with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Moves data between the controls and the members (TRUE: from the controls); false when a
    // control's value is refused (the user has been told, the control has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Turns a rectangle in this dialog's units into pixels.
    void MapDialogRect(LPRECT rect) const;
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void SetDefID(UINT id) { m_defId = id; }
    DWORD GetDefID() const { return m_defId; }
    const ui::DlgTemplate* GetTemplate() const { return m_template; }
    BOOL IsModal() const { return m_modal ? TRUE : FALSE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Builds the window and its controls from the template, then sends WM_INITDIALOG.
    BOOL CreateFromTemplate(const ui::DlgTemplate& tpl, CWnd* parent, bool modal, DWORD addStyle = 0);
    // Builds the window of a modal run (the template's; a property sheet builds its own).
    virtual BOOL CreateForModal();
    CWnd* m_pParentWnd = nullptr;

private:
    friend class ui::DialogRun;
    bool IsOwnDescendant(HWND hwnd) const;
    const ui::DlgTemplate* m_template = nullptr;
    std::vector<std::unique_ptr<CWnd>> m_controls; // the template's controls until taken over
    CFont m_dlgFont;
    // The size of four horizontal and eight vertical dialog units in pixels, from the dialog's font.
    double m_baseX = 6;
    double m_baseY = 13;
    UINT m_defId = IDOK;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
    QEventLoop* m_loop = nullptr;
};
