#include "platform/ui/Dialog.h"

#include "platform/ui/ControlFactory.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/SizeLimits.h"
#include "platform/ui/StartShow.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

const char* TemplateFace(const ui::DlgTemplate& tpl) {
    return tpl.fontFace ? tpl.fontFace : "MS Sans Serif";
}
int TemplatePoints(const ui::DlgTemplate& tpl) {
    return tpl.fontSize > 0 ? tpl.fontSize : 8;
}

} // namespace

namespace ui {

// A modal run of a dialog for the prompter.
class DialogRun : public ModalRun {
public:
    explicit DialogRun(CDialog& dialog) : m_dialog(dialog) {}
    CWnd* Window() override { return &m_dialog; }
    int RunLoop() override {
        if (m_dialog.m_ended || !m_dialog.m_hWnd)
            return m_dialog.m_result;
        if (QWidget* w = m_dialog.GetWidget()) {
            w->setWindowModality(Qt::ApplicationModal);
            // A program whose window is a dialog without an owner opens it as its starter asked.
            ui::WindowData* d = ui::HandleTable::Data(m_dialog.m_hWnd);
            const int show = d && !d->parent ? ui::TakeStartShow(SW_SHOW) : SW_SHOW;
            if (show == SW_MINIMIZE || show == SW_SHOWMINIMIZED) {
                w->showMinimized();
                // Without a window manager nothing minimises it and it stays on the screen: it
                // goes beneath the other windows instead of over the one the person works in.
                w->lower();
            } else {
                w->show();
                w->raise();
                w->activateWindow();
            }
        }
        QEventLoop loop;
        m_dialog.m_loop = &loop;
        if (!m_dialog.m_ended)
            loop.exec();
        m_dialog.m_loop = nullptr;
        return m_dialog.m_result;
    }
    void End(int result) override { m_dialog.EndDialog(result); }
    bool Ended() const override { return m_dialog.m_ended || !m_dialog.m_hWnd; }
    int Result() const override { return m_dialog.m_result; }

private:
    CDialog& m_dialog;
};

BaseUnits DialogBaseUnits(const CFont& font) {
    // As the window system derives them: the width of the 52 letters, per pair of letters, halved
    // and rounded; and the height of a character cell, its ascent and descent each in whole pixels.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF fm(font.GetQFont());
    const int width = static_cast<int>(std::lround(fm.horizontalAdvance(letters)));
    return {static_cast<double>((width / 26 + 1) / 2), std::ceil(fm.ascent()) + std::ceil(fm.descent())};
}

BaseUnits TemplateBaseUnits(const DlgTemplate& tpl) {
    CFont font;
    font.CreatePointFont(TemplatePoints(tpl) * 10, TemplateFace(tpl));
    return DialogBaseUnits(font);
}

} // namespace ui

CDialog::CDialog(const ui::DlgTemplate& tpl, CWnd* parent) : m_pParentWnd(parent), m_template(&tpl) {}

CDialog::~CDialog() {
    if (m_hWnd && ui::HandleTable::Window(m_hWnd) == this)
        DestroyWindow();
}

QWidget* CDialog::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    return new ui::WndWidget(parentWidget);
}

BOOL CDialog::Create(CWnd* parent) {
    if (!m_template)
        return FALSE;
    return Create(*m_template, parent ? parent : m_pParentWnd);
}

BOOL CDialog::Create(const ui::DlgTemplate& tpl, CWnd* parent) {
    return ui::OnUiThread([&]() -> BOOL {
        if (m_hWnd)
            return FALSE;
        m_template = &tpl;
        m_pParentWnd = parent;
        m_modal = false;
        m_ended = false;
        return CreateFromTemplate(tpl, parent, false);
    });
}

BOOL CDialog::CreateFromTemplate(const ui::DlgTemplate& tpl, CWnd* parent, bool modal, DWORD addStyle) {
    // The dialog font and its base units, measured on the face that stands in for the template's
    // as the window system measures them.
    m_dlgFont.DeleteObject();
    m_dlgFont.CreatePointFont(TemplatePoints(tpl) * 10, TemplateFace(tpl));
    const ui::BaseUnits base = ui::DialogBaseUnits(m_dlgFont);
    m_baseX = base.x;
    m_baseY = base.y;
    CRect rect(tpl.x, tpl.y, tpl.x + tpl.cx, tpl.y + tpl.cy);
    MapDialogRect(&rect);
    DWORD style = tpl.style | addStyle;
    if (modal)
        style &= ~WS_CHILD;
    if (!(style & WS_CHILD) && parent) {
        // A top-level dialog's position counts from its owner's client area.
        POINT origin{0, 0};
        parent->ClientToScreen(&origin);
        rect.OffsetRect(origin.x, origin.y);
    }
    if (!CreateEx(0, "#32770", tpl.caption, style & ~WS_VISIBLE, rect, parent, 0))
        return FALSE;
    ui::WindowData* d = Data();
    d->background = COLOR_BTNFACE;
    d->ctlColor = static_cast<int>(CTLCOLOR_DLG);
    SetFont(&m_dlgFont, FALSE);
    m_controls.clear();
    m_controls = ui::CreateTemplateControls(tpl, *this, m_dlgFont, {m_baseX, m_baseY});
    const HWND self = m_hWnd;
    CRect placed;
    GetWindowRect(&placed);
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
    if (!ui::HandleTable::IsWindow(self))
        return m_ended ? TRUE : FALSE;
    if (focusDefault) {
        for (CWnd* child : GetChildren()) {
            if ((child->GetStyle() & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) {
                child->SetFocus();
                break;
            }
        }
    }
    // A modal dialog is centred unless its initialisation placed it itself.
    CRect initialised;
    GetWindowRect(&initialised);
    const bool movedByInit = initialised.TopLeft() != placed.TopLeft();
    if ((tpl.style & DS_CENTER) || (modal && !(style & WS_CHILD) && !movedByInit))
        CenterWindow();
    // An owned window opens over its owner, and a top-level window always on the screen.
    if (!(style & WS_CHILD))
        ui::KeepOnScreen(GetWidget());
    if (!modal && (tpl.style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::CreateForModal() {
    if (!m_template)
        return FALSE;
    // A modal dialog without a parent is owned, as the class library does it, by the modal window
    // the user works in: it opens over that window, not somewhere on the screen beside it.
    CWnd* owner = m_pParentWnd;
    if (!owner)
        if (QWidget* modal = QApplication::activeModalWidget())
            if (ui::WindowData* d = ui::HandleTable::FromWidget(modal); d && d->wnd && d->wnd != this)
                owner = d->wnd;
    return CreateFromTemplate(*m_template, owner, true);
}

INT_PTR CDialog::DoModal() {
    return ui::OnUiThread([&]() -> INT_PTR {
        if (m_hWnd)
            return -1;
        m_modal = true;
        m_ended = false;
        m_result = IDCANCEL;
        if (!CreateForModal()) {
            m_modal = false;
            return -1;
        }
        int result = m_result;
        if (!m_ended && m_hWnd) {
            ui::DialogRun run(*this);
            result = ui::CurrentPrompter().RunModal(run);
        }
        if (m_hWnd)
            DestroyWindow();
        m_modal = false;
        return result;
    });
}

void CDialog::EndDialog(int result) {
    ui::OnUiThread([&] {
        m_result = result;
        m_ended = true;
        if (m_loop)
            m_loop->exit();
        if (!m_modal && m_hWnd)
            ShowWindow(SW_HIDE);
    });
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFail ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::MapDialogRect(LPRECT rect) const {
    ui::MapDialogUnits(rect, {m_baseX, m_baseY});
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control)
        control->SetFocus();
}

// Moves the focus along the tab order of the dialog's controls.
static void MoveDialogFocus(QWidget* dialog, bool forward) {
    if (!dialog)
        return;
    QWidget* start = QApplication::focusWidget();
    if (!start || !dialog->isAncestorOf(start))
        start = dialog;
    QWidget* w = start;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return;
        if (dialog->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) &&
            w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void CDialog::NextDlgCtrl() {
    ui::OnUiThread([&] { MoveDialogFocus(GetWidget(), true); });
}

void CDialog::PrevDlgCtrl() {
    ui::OnUiThread([&] { MoveDialogFocus(GetWidget(), false); });
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    if (message == WM_DESTROY && m_loop) {
        m_ended = true;
        m_loop->exit();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// The dialog manager's closing: WM_CLOSE is the Cancel command.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        const HWND cancel = GetDlgItemHwnd(IDCANCEL);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LparamFromHwnd(cancel));
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CDialog::IsOwnDescendant(HWND hwnd) const {
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        if (hwnd == m_hWnd)
            return true;
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (!d || !(d->style & WS_CHILD))
            return false;
        hwnd = d->parent;
    }
    return false;
}

// Enter presses the focused push button or the default button; Escape is the Cancel command.
// A dialog inside another (a property page) leaves the keys to the outer one.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD) || !IsOwnDescendant(msg->hwnd))
        return FALSE;
    ui::WindowData* focus = ui::HandleTable::Data(msg->hwnd);
    if (msg->wParam == VK_RETURN) {
        if (focus && (focus->style & ES_WANTRETURN) && qobject_cast<QPlainTextEdit*>(focus->widget.data()))
            return FALSE;
        if (focus && focus->parent == m_hWnd && qobject_cast<QPushButton*>(focus->widget.data()) &&
            ((focus->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON)) {
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(focus->id), BN_CLICKED),
                        LparamFromHwnd(focus->hwnd));
            return TRUE;
        }
        const HWND def = GetDlgItemHwnd(static_cast<int>(m_defId));
        if (def && !::IsWindow(def))
            return TRUE;
        if (CWnd* button = CWnd::FromHandle(def); button && !button->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(m_defId, BN_CLICKED), LparamFromHwnd(def));
        return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
        const HWND cancel = GetDlgItemHwnd(IDCANCEL);
        if (CWnd* button = CWnd::FromHandle(cancel); button && !button->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LparamFromHwnd(cancel));
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code != BN_CLICKED)
        return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}
