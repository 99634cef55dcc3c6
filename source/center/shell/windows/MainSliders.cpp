// The search layout's two sliders (MainSliders.h): the presses step the knobs and the level or the
// picture, a drag follows the pointer in steps, the release ends it. The skin code paints the knobs
// where m_ptSharpKnob and m_ptSizeKnob say.
#include "source/center/shell/windows/MainSliders.h"

#include "platform/ui/Messages.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/PictureSliders.h"

#include <cstdlib>

using namespace pictureslider;

namespace {

// Both sliders share the skin's one track width and one knob size, so the origin alone tells them
// apart.
Slider MakeSlider(const POINT& origin, const tagSKIN_INFO& skin) {
    return Slider{origin, skin.m_nSliderWidth, skin.m_szSliderKnob.cy, skin.m_szSliderKnob.cx};
}

// The strip a knob moves in, with the smooth/sharp knob's overhang.
CRect SliderStrip(const Slider& s) {
    return CRect(s.origin.x, s.origin.y, s.origin.x + s.width + kSharpKnobOverhang, s.origin.y + s.height);
}

} // namespace

// The knob points are copies because presses move them, while the skin's slider points stay put as
// origins. The sharp knob starts at its slider's origin; the size knob has a start point of its
// own. Without a skin neither is set here, and presses and moves then do nothing.
CMainSliders::CMainSliders(Window& window) : m_window(window) {
    if (g_pSkinInfo) {
        m_ptSharpKnob = CPoint(g_pSkinInfo->m_ptSharpSlider);
        m_ptSizeKnob = CPoint(g_pSkinInfo->m_ptSizeKnob);
    }
}

// The result can be -1 for no cell, which OnPress tests before either slider handler runs.
int CMainSliders::PlaybackCell() {
    return m_window.IsPopupMode() ? m_window.LiveCalls().PopupFrameSelectedCell()
                                  : m_window.EnlargedPlaybackCell();
}

// False means the press was refused: no playback cell, playback held, or a picture too wide to
// zoom. A point outside both sliders gives true and changes nothing.
bool CMainSliders::OnPress(CPoint point) {
    if (!g_pSkinInfo)
        return true;
    // Without a playback cell the sliders have nothing to work on: the press goes nowhere.
    if (PlaybackCell() == -1)
        return false;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    if (InSharpSlider(MakeSlider(skin.m_ptSharpSlider, skin), point))
        return PressSharpSlider(point);
    if (InSizeSlider(MakeSlider(skin.m_ptSizeSlider, skin), point))
        return PressSizeSlider(point);
    return true;
}

// Dereferences g_pSkinInfo unchecked, so it relies on the test in OnPress; PressSizeSlider does
// the same.
bool CMainSliders::PressSharpSlider(CPoint point) {
    if (m_window.IsPlaybackHeld())
        return false;
    const Slider slider = MakeSlider(g_pSkinInfo->m_ptSharpSlider, *g_pSkinInfo);
    const bool popup = m_window.IsPopupMode();
    const LONG step = KnobStep(slider.width, m_window.IsSkinned());
    if (OnKnob(slider, m_ptSharpKnob, point)) {
        // The knob follows the pointer in steps until the button is let go, in either mode.
        m_bSharpDrag = 1;
        m_window.CaptureMouse(true);
    } else {
        // Knob position and level go through the step together, so one cannot move without the
        // other. Left of the knob is smoother, anything else sharper.
        const SharpState now{m_ptSharpKnob.x, m_nSharpLevel};
        const SharpState next =
            point.x < m_ptSharpKnob.x ? SharpSmoother(slider, now, step) : SharpSharper(slider, now, step);
        m_ptSharpKnob.x = next.knobX;
        m_nSharpLevel = next.level;
    }
    // Runs for a press on the knob too, which sends the unchanged level again.
    if (popup) {
        m_window.LiveCalls().PopupFrameSetCellAdjustLevel(m_window.LiveCalls().PopupFrameSelectedCell(),
                                                          m_nSharpLevel);
        m_window.LiveCalls().PopupFrameRedraw();
    } else {
        m_window.LiveCalls().DisplaySetSmoothSharp(m_nSharpLevel);
    }
    m_window.Invalidate(CRect(m_ptPicture, m_sizePicture));
    m_window.Invalidate(SliderStrip(slider));
    return true;
}

bool CMainSliders::PressSizeSlider(CPoint point) {
    const SiteHandle site = m_window.CurrentSite();
    // A hold refuses this slider only while the current site's session is connected; the sharp
    // slider is refused by any hold.
    if (m_window.IsPlaybackHeld() && site.session && site.session->IsConnected())
        return false;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const Slider slider = MakeSlider(skin.m_ptSizeSlider, skin);
    const bool popup = m_window.IsPopupMode();
    const int cell = PlaybackCell();
    const CSize image = popup ? m_window.LiveCalls().PopupFrameCellImageSize(cell)
                              : m_window.LiveCalls().DisplayCellImageSize(cell);
    // Tested before the knob is looked at, so a too-wide picture cannot start a drag either. A
    // width of exactly kWidestZoomed still zooms.
    if (image.cx > kWidestZoomed)
        return false; // such pictures are not zoomed
    const LONG step = KnobStep(slider.width, m_window.IsSkinned());
    // The skin keeps a position and a size, while RECT wants edges: x 10 with cx 700 gives a right
    // edge of 710.
    const RECT area{skin.m_rcSearchVideo.x, skin.m_rcSearchVideo.y,
                    skin.m_rcSearchVideo.x + skin.m_rcSearchVideo.cx,
                    skin.m_rcSearchVideo.y + skin.m_rcSearchVideo.cy};
    const Picture now{m_ptPicture, m_sizePicture};
    if (OnKnob(slider, m_ptSizeKnob, point)) {
        m_bSizeDrag = 1;
        m_window.CaptureMouse(true);
    } else if (point.x < m_ptSizeKnob.x) {
        m_ptSizeKnob.x = SizeKnobSmaller(slider, m_ptSizeKnob.x, step);
        // The pop-up frame zooms its own cell, so m_ptPicture and m_sizePicture change only in the
        // single window.
        if (popup) {
            m_window.LiveCalls().PopupFrameZoomSelectedCell(false);
        } else {
            // The zoom step comes from the width of the cell's image, not from the size the
            // picture is shown at now.
            const Picture next = PictureSmaller(now, area, ZoomStepForWidth(image.cx));
            // The unclipped rectangle is stored, so the next step starts from the whole picture;
            // the clipping applies only to what the viewer is given here.
            m_ptPicture = next.at;
            m_sizePicture = next.size;
            m_window.LiveCalls().ViewerShowOneCamera(m_window.EnlargedPlaybackCell(),
                                                     CRect(ClipToArea(next, area)));
            m_window.LiveCalls().ViewerRedrawAll();
        }
    } else {
        m_ptSizeKnob.x = SizeKnobLarger(slider, m_ptSizeKnob.x, step, m_window.IsSkinned());
        if (popup) {
            m_window.LiveCalls().PopupFrameZoomSelectedCell(true);
        } else {
            const Picture next = PictureLarger(now, area, ZoomStepForWidth(image.cx));
            m_ptPicture = next.at;
            m_sizePicture = next.size;
            m_window.LiveCalls().ViewerShowOneCamera(m_window.EnlargedPlaybackCell(),
                                                     CRect(m_ptPicture, m_sizePicture));
            m_window.LiveCalls().ViewerRedrawAll();
        }
    }
    m_window.Invalidate(SliderStrip(slider));
    return true;
}

// The flags must equal MK_LBUTTON exactly: with Shift also down they are 0x0005, and the knob
// waits. False is returned only for a size drag in the single window.
bool CMainSliders::OnMove(UINT flags, CPoint point) {
    if (flags == MK_LBUTTON && g_pSkinInfo && (m_bSizeDrag || m_bSharpDrag)) {
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const bool popup = m_window.IsPopupMode();
        // A drag takes the knob one press toward the pointer once the pointer is a step away.
        const auto follow = [&](const POINT& origin, LONG reach, LONG knobX) {
            const Slider slider = MakeSlider(origin, skin);
            const POINT p = ClampToSlider(slider, point, reach);
            // The distance must exceed one step, or the knob would swing back and forth around a
            // resting pointer. With a step of 10 and the knob at 100, a pointer at 110 does
            // nothing and one at 111 makes a press. Each move message makes at most one press, so
            // a fast drag catches up over several.
            if (std::abs(p.x - knobX) > KnobStep(slider.width, m_window.IsSkinned()))
                m_window.PressAt(flags, CPoint(p.x, p.y));
        };
        if (m_bSizeDrag) {
            // The single window's picture follows at the release.
            if (!popup)
                return false;
            follow(skin.m_ptSizeSlider, kSizeDragReach, m_ptSizeKnob.x);
        } else {
            follow(skin.m_ptSharpSlider, kSharpDragReach, m_ptSharpKnob.x);
        }
    }
    return true;
}

// Capture is let go only when a drag had taken it; a release without a drag changes nothing.
void CMainSliders::OnRelease() {
    if (m_bSharpDrag) {
        // The flag falls before the capture goes, so whatever letting go sets off already finds
        // the drag ended.
        m_bSharpDrag = 0;
        m_window.CaptureMouse(false);
    } else if (m_bSizeDrag) {
        m_bSizeDrag = 0;
        if (!m_window.IsPopupMode())
            m_window.LiveCalls().ViewerShowOneCamera(m_window.EnlargedPlaybackCell(),
                                                     CRect(m_ptPicture, m_sizePicture));
        m_window.CaptureMouse(false);
    }
}
