// The overlay renderer: the size negotiation, layout and shown part of the one video surface of the
// client, over which the display window lays out up to 16 camera pictures (tiles), as plain
// functions over module-wide state (one overlay per process). No overlay hardware exists here and
// no picture is written to the surface: the display window takes the negotiation, the layout and
// the shown source from it, and hands each cell's own picture to its video surface with the part
// the tile would show (VideoDisplayGeometry.h: TilePicturePart).
//
// The surface is sized as a YUY2 picture (2 bytes a pixel, rows a multiple of 4 bytes). The "video
// memory" that bounds it comes from the settings store (below); the sizes tried are n x 384 by
// n x 288 and then n x 320 by n x 240 for n = 4, 3, 2, 1, the first that fits being kept. Every
// call is serialised by one lock.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// Settings store: HKLM <kOverlaySettingsKey>, value <kOverlayVideoMemoryValue> (32-bit, bytes) is
// the video memory an overlay surface may take; missing, it is kOverlayDefaultVideoMemory, which
// holds 16 cells of 384 x 288.
inline constexpr const char* kOverlaySettingsKey = "SOFTWARE\\ZER4\\LIVEVIEW";
inline constexpr const char* kOverlayVideoMemoryValue = "OverlayVideoMemory";
inline constexpr DWORD kOverlayDefaultVideoMemory = 1536u * 1152u * 2u;

// Resets the state and negotiates the surface; true when a surface was made. Without overlay
// support the probed size stays 0 x 0; when no size fits it becomes 320 x 240 with no surface.
bool InitOverlay();
// Hides and drops the surface; the probed size stays.
void ReleaseOverlay();
// True when the probed size holds the grid of that many cameras (side 2 up to 4, 3 up to 9, else
// 4) of cells of that size, a width above 384 counting half. Probes once (InitOverlay, then
// ReleaseOverlay) while no size has been probed.
bool OverlayFitsDivision(int cameras, int cellWidth, int cellHeight);
// The cell a camera button of the single window must still find room for, one per camera shown.
inline constexpr int kCameraCellWidth = 384;
inline constexpr int kCameraCellHeight = 288;
// "There is not enough video memory. \n Division '%d' is not available."
inline constexpr uint32_t kStrNotEnoughVideoMemory = 64805;
// Empty when that many camera cells fit the overlay (OverlayFitsDivision); else the text that
// tells the person why the press is undone, with the count.
std::string CameraCellsRefusal(int cells);
// Stores the destination rectangle, the shown source (0, 0, width, height), the picture and cell
// size (the cell halved in each direction above 384 x 288 unless keepWidth), the full-scale and
// keep-width flags. Always true.
bool SetOverlayLayout(int left, int top, int right, int bottom, int sourceWidth, int sourceHeight,
                      int pictureWidth, int pictureHeight, bool fullScale, bool keepWidth);
// Shows the surface's (0, 0, width, height) at the destination; ShowOverlayRegion shows the given
// source rectangle (its width and height arguments are not used). A surface found lost is
// released and negotiated again and shown once more; true only when the last try showed it.
bool ShowOverlayArea(const RECT& dest, int sourceWidth, int sourceHeight);
bool ShowOverlayRegion(const RECT& dest, int sourceWidth, int sourceHeight, const RECT& source);
// Copies the shown source rectangle into *rect and answers rect.
RECT* GetOverlaySourceRect(RECT* rect);
// Bit n set: tile n's pictures are shown enlarged.
void SetOverlayEnlargeSet(WORD tiles);
// Total video memory and what the surface leaves free; false before InitOverlay.
bool QueryOverlayVideoMemory(DWORD* total, DWORD* free);

// What the display window and the tests read of the state.
struct OverlayState {
    bool created = false; // a surface exists
    bool shown = false;   // shown since it was made
    SIZE probed{};        // 0 x 0 until a negotiation finished
    SIZE surface{};       // the surface's size, 0 x 0 without one
    RECT dest{};          // where it shows
    RECT source{};        // the part of the surface shown
    SIZE picture{};
    SIZE cell{};
    bool fullScale = false;
    bool keepWidth = false;
    WORD enlarge = 0;
};
OverlayState GetOverlayState();
// For tests only. Back to the state at program start (nothing probed, knobs off).
void ResetOverlayForTests();
// Without support, InitOverlay finds no overlay capability.
void SetOverlaySupportForTests(bool supported);
// The current surface (when there is one) and the next surfaces made, `surfaces` in all, are lost
// as a display-mode change loses them: a show reports the loss.
void LoseOverlaySurfaceForTests(int surfaces = 1);
