// The search layout's two sliders beside the video area, a part of the main window worked by the
// window's own mouse handlers: the smooth/sharp slider sets the filter level of the selected
// playback cell, the picture-size slider zooms it. A press beside a knob moves it one step (two
// knob steps); a press on a knob starts a drag that steps the knob as the pointer moves. The part
// keeps the knobs (which the skin paints), the level and the playback picture's place (its
// SearchSliderState, which the search sets too); the arithmetic is PictureSliders.h. It reaches
// the window only through CMainSliders::Window.
#pragma once

#include "platform/ui/Geometry.h"
#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/playback/windows/SearchSliderState.h"

#include <cstdint>

class CViewerCalls;

class CMainSliders : public SearchSliderState {
public:
    // What the sliders need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The popup frame shows the pictures (the options' render mode), not the display window.
        virtual bool IsPopupMode() = 0;
        virtual bool IsSkinned() = 0;
        // A playback runs whose play time cannot change now.
        virtual bool IsPlaybackHeld() = 0;
        // The enlarged playback cell of single-window mode; -1 for none.
        virtual int EnlargedPlaybackCell() = 0;
        // The display window, the popup frame and the viewers.
        virtual CViewerCalls& LiveCalls() = 0;
        virtual void Invalidate(const CRect& rect) = 0;
        // The window takes the mouse (a drag) or lets it go.
        virtual void CaptureMouse(bool capture) = 0;
        // The window's own press handler at the point: a drag's step runs as a press.
        virtual void PressAt(UINT flags, CPoint point) = 0;
    };

    // The knobs start where the skin puts them.
    explicit CMainSliders(Window& window);
    CMainSliders(const CMainSliders&) = delete;
    CMainSliders& operator=(const CMainSliders&) = delete;

    // The mouse in the search layout; each answers whether the window's default handling follows.
    bool OnPress(CPoint point);
    bool OnMove(UINT flags, CPoint point);
    void OnRelease();
    // The playback cell the sliders work on: the popup frame's selected cell or the enlarged one.
    int PlaybackCell();

private:
    // The press's steps on one slider; false when the handler ends without the default processing.
    bool PressSharpSlider(CPoint point);
    bool PressSizeSlider(CPoint point);

    Window& m_window;
};
