// The one painter of a viewer cell's texts over its picture, for the display window's cells and the
// popup frame's alike: the caption and the time line at the bottom left, then either the PTZ mark
// at the top left (live) or the played picture's marks (the search layout): its watermark proof at
// the top right while the watermark option is on (green proven, red broken, nothing else), and the
// red "A" at the bottom right while its camera's sound plays and the playback moves. Each viewer
// says from its own geometry where each text goes and how large (CellTextPlaces); the facts come
// from the cell's picture and from what the viewer was told, never from the main window at paint.
// The painter keeps each text as a drawn image, redrawn only when the text changes. UI thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/common/CellPicture.h"
#include "source/center/common/PlaybackControl.h"
#include "source/center/liveview/windows/OutlinedTextImage.h"

#include <array>
#include <atomic>
#include <string>

class CDC;

// What the main window tells the viewers when it changes, so that they paint without asking it: the
// current site (the texts of its live cells are red) and the watermark proof option (turned off,
// the marks go at the next repaint). The popup viewer manager keeps it for as long as its viewers
// live and they read it when they paint. Any thread.
class CViewerNotices {
public:
    void SetCurrentSite(int slot) { m_currentSite = slot; }
    void SetWatermarkCheck(bool on) { m_watermarkCheck = on; }
    int CurrentSite() const { return m_currentSite; }
    bool WatermarkCheck() const { return m_watermarkCheck; }

private:
    std::atomic<int> m_currentSite{-1};
    std::atomic<bool> m_watermarkCheck{false};
};

// What the cell shows: the texts of its picture and the marks a played picture brought.
struct CellTexts {
    const std::string& caption;
    const std::string& timeLine;
    const std::string& ptzMark;
    PlayedMarks played;
};

// Which marks go beside the caption and the time line.
enum class CellMarks { None, Ptz, Played };

// Where and how the viewer draws its cell's texts (cell pixels; a text at an x or y not above 0
// is not drawn).
struct CellTextPlaces {
    POINT caption{}, timeLine{}, ptz{}, watermark{}, audio{};
    int textHeight = 10; // caption and time line
    int textWeight = 600;
    COLORREF textColour = RGB(255, 255, 255);
    int markHeight = 10; // PTZ mark, watermark proof and "A"
    COLORREF ptzColour = RGB(0, 255, 0);
    CellMarks marks = CellMarks::None;
    // The watermark proof option is on; the playback moves (the "A" goes while it stands).
    bool watermarkCheck = false;
    bool playbackMoves = false;
};

// The running playback moves (plays forward, the only way its sound plays); false without one. A
// played cell's "A" shows only then: paused or stopped, its last picture keeps no sound mark.
bool PlaybackMoves(const IPlaybackControl* playback);

class CCellTextPainter {
public:
    void Paint(CDC* dc, const CellTextPlaces& places, const CellTexts& texts);

private:
    enum { kCaption, kTimeLine, kPtz, kWatermark, kAudio, kKinds };
    std::array<COutlinedTextImage, kKinds> m_images;
};
