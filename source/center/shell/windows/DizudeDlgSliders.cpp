// The search layout's two sliders beside the video area, worked by the main window's own mouse
// handlers: the smooth/sharp slider sets the filter level of the selected playback cell, the
// picture-size slider zooms it. A press beside a knob moves it one step (two knob steps); a press
// on a knob starts a drag that steps the knob as the pointer moves. The skin code paints the knobs
// where m_ptSharpKnob and m_ptSizeKnob say.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/PictureSliders.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include <cstdlib>

using namespace pictureslider;

namespace {

Slider MakeSlider(const POINT& origin, const tagSKIN_INFO& skin) {
    return Slider{origin, skin.m_nSliderWidth, skin.m_szSliderKnob.cy, skin.m_szSliderKnob.cx};
}

// The strip a knob moves in, with the smooth/sharp knob's overhang.
CRect SliderStrip(const Slider& s) {
    return CRect(s.origin.x, s.origin.y, s.origin.x + s.width + kSharpKnobOverhang, s.origin.y + s.height);
}

} // namespace

int CDizudeDlg::SliderPlaybackCell() {
    return m_ClientConfig.GetRenderMode() != 0 ? PopupFrameSelectedCell() : g_nPlaybackCell;
}

void CDizudeDlg::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bSearchLayout || !g_pSkinInfo) {
        CDialog::OnLButtonDown(flags, point);
        return;
    }
    // Without a playback cell the sliders have nothing to work on: the press goes nowhere.
    if (SliderPlaybackCell() == -1)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    if (InSharpSlider(MakeSlider(skin.m_ptSharpSlider, skin), point)) {
        if (!PressSharpSlider(point))
            return;
    } else if (InSizeSlider(MakeSlider(skin.m_ptSizeSlider, skin), point)) {
        if (!PressSizeSlider(point))
            return;
    }
    CDialog::OnLButtonDown(flags, point);
}

bool CDizudeDlg::PressSharpSlider(CPoint point) {
    if (m_Playback.Thread() && !m_Playback.CanChangeTime())
        return false;
    const Slider slider = MakeSlider(g_pSkinInfo->m_ptSharpSlider, *g_pSkinInfo);
    const bool popup = m_ClientConfig.GetRenderMode() != 0;
    const LONG step = KnobStep(slider.width, IsSkinned());
    if (OnKnob(slider, m_ptSharpKnob, point)) {
        // The knob follows the pointer in steps until the button is let go, in either mode.
        m_bSharpDrag = 1;
        SetCapture();
    } else {
        const SharpState now{m_ptSharpKnob.x, m_nSharpLevel};
        const SharpState next =
            point.x < m_ptSharpKnob.x ? SharpSmoother(slider, now, step) : SharpSharper(slider, now, step);
        m_ptSharpKnob.x = next.knobX;
        m_nSharpLevel = next.level;
    }
    if (popup) {
        PopupFrameSetCellAdjustLevel(PopupFrameSelectedCell(), m_nSharpLevel);
        PopupFrameRedraw();
    } else {
        DisplaySetSmoothSharp(m_nSharpLevel);
    }
    const CRect picture(m_ptPicture, m_sizePicture);
    InvalidateRect(&picture, FALSE);
    const CRect strip = SliderStrip(slider);
    InvalidateRect(&strip, FALSE);
    return true;
}

bool CDizudeDlg::PressSizeSlider(CPoint point) {
    if (m_Playback.Thread() && !m_Playback.CanChangeTime() && g_pCurSession && g_pCurSession->IsConnected())
        return false;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const Slider slider = MakeSlider(skin.m_ptSizeSlider, skin);
    const bool popup = m_ClientConfig.GetRenderMode() != 0;
    const int cell = SliderPlaybackCell();
    const CSize image = popup ? PopupFrameCellImageSize(cell) : DisplayCellImageSize(cell);
    if (image.cx > kWidestZoomed)
        return false; // such pictures are not zoomed
    const LONG step = KnobStep(slider.width, IsSkinned());
    const RECT area{skin.m_rcSearchVideo.x, skin.m_rcSearchVideo.y,
                    skin.m_rcSearchVideo.x + skin.m_rcSearchVideo.cx,
                    skin.m_rcSearchVideo.y + skin.m_rcSearchVideo.cy};
    const Picture now{m_ptPicture, m_sizePicture};
    if (OnKnob(slider, m_ptSizeKnob, point)) {
        m_bSizeDrag = 1;
        SetCapture();
    } else if (point.x < m_ptSizeKnob.x) {
        m_ptSizeKnob.x = SizeKnobSmaller(slider, m_ptSizeKnob.x, step);
        if (popup) {
            PopupFrameZoomSelectedCell(false);
        } else {
            const Picture next = PictureSmaller(now, area, ZoomStepForWidth(image.cx));
            m_ptPicture = next.at;
            m_sizePicture = next.size;
            ViewerShowOneCamera(g_nPlaybackCell, CRect(ClipToArea(next, area)));
            ViewerRedrawAll();
        }
    } else {
        m_ptSizeKnob.x = SizeKnobLarger(slider, m_ptSizeKnob.x, step, IsSkinned());
        if (popup) {
            PopupFrameZoomSelectedCell(true);
        } else {
            const Picture next = PictureLarger(now, area, ZoomStepForWidth(image.cx));
            m_ptPicture = next.at;
            m_sizePicture = next.size;
            ViewerShowOneCamera(g_nPlaybackCell, CRect(m_ptPicture, m_sizePicture));
            ViewerRedrawAll();
        }
    }
    const CRect strip = SliderStrip(slider);
    InvalidateRect(&strip, FALSE);
    return true;
}

void CDizudeDlg::OnMouseMove(UINT flags, CPoint point) {
    if (flags == MK_LBUTTON && g_pSkinInfo && (m_bSizeDrag || m_bSharpDrag)) {
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const bool popup = m_ClientConfig.GetRenderMode() != 0;
        // A drag takes the knob one press toward the pointer once the pointer is a step away.
        const auto follow = [&](const POINT& origin, LONG reach, LONG knobX) {
            const Slider slider = MakeSlider(origin, skin);
            const POINT p = ClampToSlider(slider, point, reach);
            if (std::abs(p.x - knobX) > KnobStep(slider.width, IsSkinned()))
                OnLButtonDown(flags, CPoint(p.x, p.y));
        };
        if (m_bSizeDrag) {
            // The single window's picture follows at the release.
            if (!popup)
                return;
            follow(skin.m_ptSizeSlider, kSizeDragReach, m_ptSizeKnob.x);
        } else {
            follow(skin.m_ptSharpSlider, kSharpDragReach, m_ptSharpKnob.x);
        }
    }
    CDialog::OnMouseMove(flags, point);
}

void CDizudeDlg::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bSharpDrag) {
        m_bSharpDrag = 0;
        ReleaseCapture();
    } else if (m_bSizeDrag) {
        m_bSizeDrag = 0;
        if (m_ClientConfig.GetRenderMode() == 0)
            ViewerShowOneCamera(g_nPlaybackCell, CRect(m_ptPicture, m_sizePicture));
        ReleaseCapture();
    }
    CDialog::OnLButtonUp(flags, point);
}
