// The live view's mosaic state: whether the current-screen mosaic is on, its cameras and enlarged
// cell, the mask kept while a cell is enlarged, its division, whether the search layout is shown,
// what the display window overlays (live or playback), the popup viewer frame, the camera a
// drop on the video area picked, the zoom asked for before its cell shows a picture and the cell
// text the search layout opened with.
//
// One object, CMosaicState, owns this state and is the only thing that changes it, through the
// operations below; the main window's commands call them. The names the rest of the client reads
// (g_bCurrentScreen, g_wCurrentScreenMask, ...) are read-only views of it, bound when the program
// is compiled, so a write from anywhere else does not compile. Every value but the popup frame is
// atomic: the live decode thread and its workers read them for each picture without a lock and
// without asking the main window, and a change shows from the next picture. The search layout's
// cell text is a string: it is copied under a lock of its own, and the road reads only whether
// there is one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class CPopupViewerFrame;

class CMosaicState {
public:
    static constexpr int kNoCell = -1;
    static constexpr int kFullDivision = 16;
    // The display window's overlay: the live mosaic or search playback.
    static constexpr int kOverlayLive = 1;
    static constexpr int kOverlayPlayback = 2;

    constexpr CMosaicState() = default;
    CMosaicState(const CMosaicState&) = delete;
    CMosaicState& operator=(const CMosaicState&) = delete;

    // --- the current-screen mosaic ---
    // Switches the mosaic on or off; the enlarged cell and the cameras stay as they are.
    void SetCurrentScreen(bool on);
    // Switches the mosaic off and forgets its enlarged cell.
    void LeaveCurrentScreen();
    // The mosaic cell shown enlarged (0..15); kNoCell (or any other value) for none.
    void SetEnlargedCell(int cell);
    void ClearEnlargedCell() { SetEnlargedCell(kNoCell); }
    // The mosaic cells in use by any site (bit k: cell k).
    void SetCurrentScreenMask(uint16_t mask);
    // Keeps the mosaic's cells while one is enlarged, so they can be put back.
    void SaveMosaicMask(uint16_t mask);
    // The mosaic's division: 1, 4, 9 or 16 cells.
    void SetDivision(int cells);

    // --- the layouts ---
    void EnterSearchLayout();
    void LeaveSearchLayout();
    // kOverlayLive or kOverlayPlayback; the mode before.
    int SetOverlayMode(int mode);
    // The popup viewer frame while one exists (popup mode), else null.
    void SetPopupFrame(CPopupViewerFrame* frame);

    // --- drops ---
    // The camera picked by a drop on the video area, -1 when none: the camera (single window) or
    // slot x 16 + camera (popup viewers). The display window takes it back once it has zoomed it.
    void SetDroppedCamera(int camera);
    void ClearDroppedCamera() { SetDroppedCamera(-1); }
    // A zoom asked for before the cell of site slot's camera shows a picture: the popup frame
    // zooms that cell once it does, and clears the request. A slot or camera outside the tables
    // clears it.
    void SetPendingZoom(int site, int camera);
    void ClearPendingZoom() { m_pendingZoom = -1; }

    // The cell text the search layout opened with (its leading number is the cell the display
    // selects first); empty for none.
    void SetFirstSearchCamera(std::string text);

    // Everything back to its state at program start (the main window's teardown).
    void Reset();

    // --- the state, read-only; the global names below are bound to these ---
    constexpr const std::atomic<uint8_t>& CurrentScreen() const { return m_currentScreen; }
    constexpr const std::atomic<int>& EnlargedCell() const { return m_enlargedCell; }
    constexpr const std::atomic<uint16_t>& CurrentScreenMask() const { return m_currentScreenMask; }
    constexpr const std::atomic<uint16_t>& SavedMosaicMask() const { return m_savedMosaicMask; }
    constexpr const std::atomic<int>& Division() const { return m_division; }
    constexpr const std::atomic<uint8_t>& SearchLayout() const { return m_searchLayout; }
    constexpr const std::atomic<int>& OverlayMode() const { return m_overlayMode; }
    // User-interface thread only, as the frame itself.
    constexpr CPopupViewerFrame* const& PopupFrame() const { return m_popupFrame; }
    constexpr const std::atomic<int>& DroppedCamera() const { return m_droppedCamera; }
    // camera | site << 4; -1 for none.
    constexpr const std::atomic<int>& PendingZoom() const { return m_pendingZoom; }
    std::string FirstSearchCamera() const;
    bool HasFirstSearchCamera() const { return m_hasFirstSearchCamera.load(); }

    bool IsCurrentScreen() const { return m_currentScreen.load() != 0; }
    bool IsSearchLayout() const { return m_searchLayout.load() != 0; }
    bool IsPlaybackOverlay() const { return m_overlayMode.load() == kOverlayPlayback; }

private:
    std::atomic<uint8_t> m_currentScreen{0};
    std::atomic<int> m_enlargedCell{kNoCell};
    std::atomic<uint16_t> m_currentScreenMask{0};
    std::atomic<uint16_t> m_savedMosaicMask{0};
    std::atomic<int> m_division{kFullDivision};
    std::atomic<uint8_t> m_searchLayout{0};
    std::atomic<int> m_overlayMode{kOverlayLive};
    CPopupViewerFrame* m_popupFrame = nullptr;
    std::atomic<int> m_droppedCamera{-1};
    std::atomic<int> m_pendingZoom{-1};
    mutable std::mutex m_firstSearchLock;
    // Under m_firstSearchLock. Empty until the first text: a string itself is not made at compile
    // time by every compiler's library, and the object must be (the names above are bound to it).
    std::optional<std::string> m_firstSearchCamera;
    std::atomic<bool> m_hasFirstSearchCamera{false};
};

extern constinit CMosaicState g_MosaicState;

// The names the client reads the state by.
inline constexpr const std::atomic<uint8_t>& g_bCurrentScreen = g_MosaicState.CurrentScreen();
inline constexpr const std::atomic<int>& g_nCurrentScreenCell = g_MosaicState.EnlargedCell();
inline constexpr const std::atomic<uint16_t>& g_wCurrentScreenMask = g_MosaicState.CurrentScreenMask();
inline constexpr const std::atomic<uint16_t>& g_wSavedMosaicMask = g_MosaicState.SavedMosaicMask();
inline constexpr const std::atomic<int>& g_nDivision = g_MosaicState.Division();
inline constexpr const std::atomic<uint8_t>& g_bSearchLayout = g_MosaicState.SearchLayout();
inline constexpr const std::atomic<int>& g_nOverlayMode = g_MosaicState.OverlayMode();
inline constexpr CPopupViewerFrame* const& g_pPopupFrame = g_MosaicState.PopupFrame();
