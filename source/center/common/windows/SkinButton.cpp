/*
 * Draws a button from a row of equal cells in a skin picture and reports clicks to the parent as
 * WM_COMMAND. Mouse messages, timers and calls from the program change three shared flags,
 * m_bDown, m_bHover and m_bBlink, by rules that depend on m_nKind; GetFaceIndex turns them into a
 * cell number and OnPaint copies that cell and lays the caption over it. The mouse is captured
 * while it is over the button, so that its leaving is noticed. A tool tip is shown and hidden by a
 * timer of its own.
 */
#include "source/center/common/windows/SkinButton.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/PaintDC.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Caption origins by alignment: x = (W/2 when halved) - trunc(n * charWidth) + dx, y = H/2 + dy,
// with W and H the client size and n the caption's length. Other alignments centre the text.
struct CaptionPlace {
    // Worked example for alignment 0: with a client of 40 x 20 and three characters, x = 20 -
    // trunc(10.5) + 0 = 10 and y = 10 - 8 = 2.
    bool halfWidth;
    double charWidth;
    int dx;
    int dy;
};
constexpr CaptionPlace kCaptionPlaces[] = {
    {true, 3.5, 0, -8},   // 0
    {true, 0.0, -13, -8}, // 1
    {true, 3.0, 0, -4},   // 2
    {false, 0.0, 0, -10}, // 3
    {true, 4.0, 0, -8},   // 4
    {true, 0.0, 0, -8},   // 5
};

// Caption colours of the number buttons (normal, hover, down), chosen by their flags in order.
struct NumberColours {
    COLORREF normal;
    COLORREF hover;
    COLORREF down;
};
// The values index kNumberColours, so the two lists must keep the same order.
enum NumberStyle { kStyleD, kStyleC, kStyleAOnly, kStyleAB, kStyleBOnly, kStylePlain };
constexpr NumberColours kNumberColours[] = {
    {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)}, // D
    {RGB(205, 205, 0), RGB(255, 255, 0), RGB(139, 139, 0)},       // C
    {RGB(77, 103, 136), RGB(142, 189, 232), RGB(142, 189, 232)},  // A without B
    {RGB(205, 55, 0), RGB(255, 69, 0), RGB(139, 37, 0)},          // A and B
    {RGB(139, 71, 93), RGB(139, 71, 93), RGB(139, 71, 93)},       // B only
    {RGB(102, 102, 102), RGB(102, 102, 102), RGB(102, 102, 102)}, // none
};

// The screen the tool tip keeps inside, as the layouts were made for it.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Counts UTF-16 units and not bytes: an accented letter that takes two bytes in UTF-8 must move
// the caption by one character only.
int CaptionLength(const std::string& caption) {
    return static_cast<int>(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())).size());
}

} // namespace

CSkinButton::CSkinButton() = default;

CSkinButton::~CSkinButton() = default;

// The skin is not copied: it must outlive its use in OnPaint. The cell given is the normal face,
// and the other faces lie to its right at the same size. Clearing the other kind of skin matters
// because OnPaint looks at the bitmap first.
int CSkinButton::SetSkin(CBitmap* skin, int cellX, int cellY, int cellWidth, int cellHeight) {
    m_pSkin = skin;
    m_pDibSkin = nullptr;
    m_ptCell = CPoint(cellX, cellY);
    m_sizeCell = CSize(cellWidth, cellHeight);
    return 1;
}

int CSkinButton::SetSkin(const CDib* skin, int cellX, int cellY, int cellWidth, int cellHeight) {
    m_pSkin = nullptr;
    m_pDibSkin = skin;
    m_ptCell = CPoint(cellX, cellY);
    m_sizeCell = CSize(cellWidth, cellHeight);
    return 1;
}

void CSkinButton::SetKind(int kind, int periodMs) {
    // m_nKind still holds the kind being left at this point; it is replaced further down.
    if (kind == SKIN_BUTTON_LATCH || kind == SKIN_BUTTON_LATCH_BLINK || m_nKind == SKIN_BUTTON_TOGGLE) {
        // The button-type bits of the style move on by two, as the skin code has always had them.
        if (m_hWnd) {
            const DWORD style = GetStyle();
            ModifyStyle(BS_TYPEMASK, ((style & BS_TYPEMASK) + 2) & BS_TYPEMASK);
        }
    }
    m_nKind = kind;
    m_nPeriod = periodMs;
}

void CSkinButton::SetKindOneShot(int kind, int periodMs) {
    // Only the repeat kind is exchanged; the others are set as SetKind would.
    SetKind(kind == SKIN_BUTTON_REPEAT ? SKIN_BUTTON_ONE_SHOT : kind, periodMs);
}

void CSkinButton::SetLatched(bool latched) {
    if (m_nKind < SKIN_BUTTON_LATCH || m_nKind > SKIN_BUTTON_ONE_SHOT)
        return;
    // Callers latch from timers whatever the state is (the output buttons ten times a second):
    // the button is painted again, at once, only when its face changes.
    const int down = latched ? 1 : 0;
    // Unlatching also clears the hover, so a button that is up but under the mouse still counts as
    // changed. A toggle button must match in its blink flag too, as that picks between faces 2 and
    // 3. The parent gets no command from here.
    const bool same =
        m_bDown == down && (latched || !m_bHover) && (m_nKind != SKIN_BUTTON_TOGGLE || m_bBlink == latched);
    if (same)
        return;
    m_bDown = down;
    if (!latched)
        m_bHover = 0;
    if (m_nKind == SKIN_BUTTON_TOGGLE)
        m_bBlink = latched;
    Redraw();
    // Paints now instead of waiting for the message queue to run empty.
    if (m_hWnd)
        UpdateWindow();
}

void CSkinButton::SetPushState(bool pushed) {
    if (m_nKind != SKIN_BUTTON_ONE_SHOT)
        return;
    // Plays a press from code. Pushing sets the button down without a command; letting it go turns
    // it to the hover face and so leads to the command below.
    if ((m_bDown != 0) != pushed) {
        m_bDown = pushed ? 1 : 0;
        m_bHover = pushed ? 0 : 1;
    }
    if (m_bHover) {
        m_bDown = 0;
        m_bHover = 1;
        SendCommand();
    }
    Redraw();
}

void CSkinButton::SetBlink(bool on, int periodMs) {
    if (m_nKind != SKIN_BUTTON_LATCH_BLINK || !m_hWnd)
        return;
    // Blinking needs a pressed button to start, because the blink flag has no effect on the face
    // of one that is up. Turning it off also clears the flag, so the button does not stay on the
    // blink face.
    if (!on) {
        m_bBlink = false;
        KillTimer(kBlinkTimer);
        Redraw();
    } else if (m_bDown) {
        SetTimer(kBlinkTimer, static_cast<UINT>(periodMs));
    }
}

// Ends hover and press when the mouse goes away, by kind. Kinds outside the latch to one-shot
// range stop repeating and go up; a one-shot button that is down goes up and sends the command its
// release would have sent; the others in the range keep a pressed state and lose only the hover.
void CSkinButton::ResetPress() {
    if (!m_hWnd)
        return;
    if (m_nKind == SKIN_BUTTON_TOGGLE && m_bDown) {
        KillTimer(kToggleBlinkTimer);
        m_bBlink = true;
    }
    if (m_nKind < SKIN_BUTTON_LATCH || m_nKind > SKIN_BUTTON_ONE_SHOT) {
        KillTimer(kRepeatTimer);
        m_bDown = 0;
        m_bHover = 0;
    } else if (m_nKind == SKIN_BUTTON_ONE_SHOT && m_bDown) {
        // The flags are cleared before the command, so a parent that asks for the state in its
        // handler finds the button up.
        m_bDown = 0;
        m_bHover = 0;
        SendCommand();
    } else if (!m_bDown) {
        m_bHover = 0;
    }
    if (m_bTipEnabled)
        HideTip();
    Redraw();
}

void CSkinButton::CancelPress() {
    ResetPress();
    m_bCaptured = 0;
    // The capture is given back only if it is still this button's; another window may have taken
    // it meanwhile.
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
}

void CSkinButton::SetToolTip(const std::string& text, int delayMs, int shownMs, COLORREF textColor,
                             COLORREF backColor, int fontHeight, int fontWidth) {
    m_strTip = text;
    m_nTipDelay = delayMs;
    m_nTipShown = shownMs;
    m_crTipText = textColor;
    m_crTipBack = backColor;
    m_nTipFontHeight = fontHeight;
    m_nTipFontWidth = fontWidth;
    m_bTipEnabled = true;
    // Settings changed after the tip was first shown are taken the next time it shows.
    if (m_fontTip.GetSafeHandle())
        m_fontTip.DeleteObject();
}

void CSkinButton::SetCaption(const std::string& text, int fontHeight, int fontWidth, int alignment,
                             const char* faceName, const CRect& captionRect) {
    m_strCaption = text;
    m_nAlignment = alignment;
    m_rcCaption = captionRect;
    // The font is made by the first call alone: later calls change the text, alignment and
    // rectangle but keep the first size and face.
    if (m_fontCaption.GetSafeHandle())
        return;
    std::string face = faceName ? faceName : "";
    int height = fontHeight;
    // Japanese texts need a face that has their characters, and room for them.
    if (LoadResString(IDS_LANGUAGE_NAME) == "Japanese" && face != "Arial") {
        // A height of 12 becomes 19, except for the face "Normal", which keeps its height and only
        // changes its face.
        if (face != "Normal")
            height += 7;
        face = "MS Sans Serif";
    }
    m_fontCaption.CreateFont(height, fontWidth, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    Redraw();
}

void CSkinButton::SetNumberCaption(int number, int fontHeight, int fontWidth, bool flagA, bool flagB,
                                   bool flagC, bool flagD, int alignment) {
    // The first match wins: D goes before C, and C before A and B. With A, B and C set the colours
    // are those of C.
    const NumberStyle style = flagD             ? kStyleD
                              : flagC           ? kStyleC
                              : flagA && !flagB ? kStyleAOnly
                              : flagA && flagB  ? kStyleAB
                              : flagB           ? kStyleBOnly
                                                : kStylePlain;
    const NumberColours& colours = kNumberColours[style];
    m_crNormal = colours.normal;
    m_crHover = colours.hover;
    m_crDown = colours.down;
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    SetCaption(text, fontHeight, fontWidth, alignment, "System", CRect());
}

// Cells are 0 normal, 1 hover, 2 down and 3 down while blinking. Hover goes before down, so code
// that sets the button down for the mouse also clears the hover.
int CSkinButton::GetFaceIndex() const {
    if (m_bHover)
        return 1;
    if (m_bDown)
        return m_bBlink ? 3 : 2;
    return 0;
}

// The message has the form of a standard button's click. It is sent and not posted: the parent's
// handler has run by the time this returns, so callers update the flags first.
void CSkinButton::SendCommand() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(GetDlgCtrlID()), BN_CLICKED),
                            LparamFromHwnd(m_hWnd));
}

void CSkinButton::Redraw() {
    if (m_hWnd)
        Invalidate(FALSE);
}

void CSkinButton::HideTip() {
    // One timer serves both the wait before the tip and the time it is shown; left running, it
    // would bring the tip back.
    KillTimer(kTipTimer);
    m_bTipShown = false;
    if (m_tip.m_hWnd)
        m_tip.TrackActivate(FALSE, this);
}

void CSkinButton::OnMouseMove(UINT flags, CPoint point) {
    // While the capture is held, moves outside the window arrive here too, and the first of them
    // ends the hover. The second test notices a capture lost to another window; the code below
    // then takes it again.
    if (m_bCaptured && CWnd::GetCapture() == this) {
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point)) {
            ResetPress();
            m_bCaptured = 0;
            ::ReleaseCapture();
        }
        return;
    }
    SetCapture();
    m_bCaptured = 1;
    if (!IsToggleFamily()) {
        // Coming in with the left button held shows the down face at once, otherwise the hover
        // face.
        m_bDown = (flags & MK_LBUTTON) ? 1 : 0;
        m_bHover = m_bDown ? 0 : 1;
    } else if (!m_bDown) {
        m_bHover = 1;
    }
    if (m_bTipEnabled)
        SetTimer(kTipTimer, static_cast<UINT>(m_nTipDelay));
    Redraw();
}

void CSkinButton::OnLButtonDown(UINT, CPoint) {
    // The first repeat comes after m_nPeriod; OnTimer then changes to the fixed repeat rate.
    if (m_nKind == SKIN_BUTTON_REPEAT)
        SetTimer(kRepeatTimer, static_cast<UINT>(m_nPeriod));
    if (m_nKind == SKIN_BUTTON_TOGGLE)
        SetTimer(kToggleBlinkTimer, static_cast<UINT>(m_nPeriod));
    if (!IsToggleFamily()) {
        m_bDown = 1;
        m_bHover = 0;
    }
    if (IsLatchKind()) {
        // A release while this is armed flips the latch; once the timer has run out, the release
        // leaves the latch as it was.
        m_bLongPressArmed = 1;
        SetTimer(kLongPressTimer, kLongPressMs);
    }
    if (m_bTipEnabled)
        HideTip();
    // These two kinds report the press as well as the release, so a plain click sends two
    // commands.
    if (m_nKind == SKIN_BUTTON_ONE_SHOT || m_nKind == SKIN_BUTTON_PRESS_RELEASE)
        SendCommand();
    Redraw();
    Default();
}

void CSkinButton::OnLButtonDblClk(UINT, CPoint) {
    // The second press of a quick pair comes here instead of OnLButtonDown: no timer is started
    // and no command is sent for it. The release that follows is handled as usual.
    if (m_nKind < SKIN_BUTTON_LATCH || m_nKind > SKIN_BUTTON_ONE_SHOT) {
        m_bDown = 1;
        m_bHover = 0;
    }
    if (m_bTipEnabled)
        HideTip();
    Redraw();
}

void CSkinButton::OnLButtonUp(UINT, CPoint) {
    if (IsLatchKind()) {
        if (m_bLongPressArmed) {
            m_bHover = 0;
            m_bDown = m_bDown ? 0 : 1;
            KillTimer(kLongPressTimer);
        }
        m_bLongPressArmed = 0;
    } else if (m_nKind == SKIN_BUTTON_TOGGLE) {
        m_bHover = 0;
        m_bDown = m_bDown ? 0 : 1;
    } else {
        m_bDown = 0;
        // The button goes back to the hover face, as the mouse is still captured.
        m_bHover = 1;
    }
    if (m_nKind == SKIN_BUTTON_REPEAT)
        KillTimer(kRepeatTimer);
    Redraw();
    // Sent for each kind and after the flags have changed, so that the parent's handler reads the
    // new state. A long press on a latch button is reported too, with its state unchanged.
    SendCommand();
}

void CSkinButton::OnTimer(UINT_PTR id) {
    switch (id) {
    case kRepeatTimer:
        // Setting a timer again under the same id replaces its period, here the initial delay.
        SetTimer(kRepeatTimer, kRepeatPeriodMs);
        SendCommand();
        break;
    case kTipTimer:
        // The first tick ends the delay and shows the tip, the next one hides it. With a delay of
        // 500 and a shown time of 3000 it appears after 500 ms and goes at 3500 ms.
        if (m_bTipEnabled)
            SetTimer(kTipTimer, static_cast<UINT>(m_nTipShown));
        if (m_bTipShown) {
            m_bTipShown = false;
            if (m_tip.m_hWnd)
                m_tip.TrackActivate(FALSE, this);
        } else {
            m_bTipShown = true;
            ShowTip();
        }
        Redraw();
        break;
    case kBlinkTimer:
        m_bBlink = !m_bBlink;
        Redraw();
        break;
    case kToggleBlinkTimer:
        // Fires once for a press: a toggle button held for m_nPeriod changes its blink flag a
        // single time.
        KillTimer(kToggleBlinkTimer);
        m_bBlink = !m_bBlink;
        Redraw();
        break;
    case kLongPressTimer:
        KillTimer(kLongPressTimer);
        // From here on the press counts as long, and OnLButtonUp will not flip the latch.
        m_bLongPressArmed = 0;
        break;
    case kCommandTimer:
        KillTimer(kCommandTimer);
        SendCommand();
        break;
    default:
        CButton::OnTimer(id);
        break;
    }
}

void CSkinButton::OnPaint() {
    CPaintDC dc(this);
    const int face = GetFaceIndex();
    const COLORREF colour = face == 1 ? m_crHover : face >= 2 ? m_crDown : m_crNormal;
    if (m_pSkin) {
        CDC skin;
        skin.CreateCompatibleDC(&dc);
        CBitmap* old = skin.SelectObject(m_pSkin);
        // The face shifts the source by whole cells: with a cell at x 100, 40 wide, face 2 is read
        // from 100 + 2 * 40 = 180.
        dc.BitBlt(0, 0, m_sizeCell.cx, m_sizeCell.cy, &skin, m_ptCell.x + face * m_sizeCell.cx, m_ptCell.y,
                  SRCCOPY);
        // The skin must be out of the memory DC before that DC is destroyed, and free to be
        // selected for another button.
        skin.SelectObject(old);
    } else if (m_pDibSkin) {
        dc.StretchDib(0, 0, m_sizeCell.cx, m_sizeCell.cy, *m_pDibSkin, m_ptCell.x + face * m_sizeCell.cx,
                      m_ptCell.y, m_sizeCell.cx, m_sizeCell.cy, SRCCOPY);
    }
    if (m_strCaption.empty())
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    CFont* oldFont = dc.SelectObject(m_fontCaption.GetSafeHandle() ? &m_fontCaption : nullptr);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    int x, y;
    if (m_nAlignment >= 0 && m_nAlignment < static_cast<int>(std::size(kCaptionPlaces))) {
        const CaptionPlace& place = kCaptionPlaces[m_nAlignment];
        x = (place.halfWidth ? w / 2 : 0) - static_cast<int>(CaptionLength(m_strCaption) * place.charWidth) +
            place.dx;
        y = h / 2 + place.dy;
    } else {
        // Other alignments use the measured size of the text: 30 pixels in a client 80 wide start
        // at 40 - 15 = 25.
        const CSize extent = dc.GetTextExtent(m_strCaption);
        if (m_rcCaption.IsRectEmpty()) {
            x = w / 2 - extent.cx / 2;
            y = h / 2 - extent.cy / 2;
        } else {
            x = m_rcCaption.Width() / 2 - extent.cx / 2;
            y = m_rcCaption.Height() / 2 - extent.cy / 2;
        }
    }
    dc.TextOut(x, y, m_strCaption);
    dc.SelectObject(oldFont);
}

// The tip shows at the mouse cursor, kept on a 1024 x 768 screen: bold "System" text of the tip's
// size in its colours, 5 pixels inside a frame.
void CSkinButton::ShowTip() {
    if (m_strTip.empty() || !GetParent())
        return;
    if (!m_tip.m_hWnd) {
        if (!m_tip.Create(GetParent()))
            return;
        // A tracking tool in absolute coordinates shows only when told to, at the screen position
        // given to TrackPosition; the button's own timer decides when.
        TOOLINFO info{sizeof(TOOLINFO), TTF_TRACK | TTF_ABSOLUTE, m_hWnd, 0, {0, 0, 0, 0}, m_strTip.c_str()};
        m_tip.AddTool(info);
    }
    if (!m_fontTip.GetSafeHandle())
        m_fontTip.CreateFont(m_nTipFontHeight, m_nTipFontWidth, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "System");
    m_tip.SetFont(&m_fontTip, FALSE);
    m_tip.SetTipTextColor(m_crTipText);
    m_tip.SetTipBkColor(m_crTipBack);
    // The tool is added only once, so a text changed since then has to be passed on at each
    // showing.
    m_tip.UpdateTipText(m_strTip.c_str(), this);
    // The tip's size is known once it shows; it is then kept on the screen.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    m_tip.TrackPosition(cursor.x, cursor.y);
    m_tip.TrackActivate(TRUE, this);
    CRect box;
    m_tip.GetWindowRect(&box);
    // A tip 100 wide at cursor x 1000 moves to 1024 - 100 = 924; one that fits stays at the
    // cursor.
    const int x = std::min<int>(cursor.x, kScreenWidth - box.Width());
    const int y = std::min<int>(cursor.y, kScreenHeight - box.Height());
    if (x != cursor.x || y != cursor.y)
        m_tip.TrackPosition(x, y);
}
