// The overlay renderer: the one video surface of the client on which the display window composes
// up to 16 camera pictures (tiles), as plain functions over module-wide state (one overlay per
// process). No overlay hardware exists here: the surface is a YUY2 picture in memory, with the
// operations, the byte-exact tile writers and the size negotiation. The display window takes the
// negotiation, the layout and the shown source from it, and hands each cell's own picture to its
// video surface with the part the tile would show (VideoDisplayGeometry.h: TilePicturePart); it
// writes no picture here.
//
// Pixels: packed YUV 4:2:2, YUY2 order (Y0 U Y1 V per pixel pair), top-down rows; pixel (x, y)
// of the surface lies at byte y x pitch + 2x. Fills write video black as the word 0x80008000
// (bytes 00 80 00 80). A tile write or fill that passes an edge of the surface is clipped to it.
//
// The "video memory" that bounds the surface comes from the settings store (below); the sizes
// tried are n x 384 by n x 288 and then n x 320 by n x 240 for n = 4, 3, 2, 1, the first that fits
// being kept. Every call is serialised by one lock, which also stands for the surface's lock.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <vector>

// Settings store: HKLM <kOverlaySettingsKey>, value <kOverlayVideoMemoryValue> (32-bit, bytes) is
// the video memory an overlay surface may take; missing, it is kOverlayDefaultVideoMemory, which
// holds 16 cells of 384 x 288.
inline constexpr const char* kOverlaySettingsKey = "SOFTWARE\\ZER4\\LIVEVIEW";
inline constexpr const char* kOverlayVideoMemoryValue = "OverlayVideoMemory";
inline constexpr DWORD kOverlayDefaultVideoMemory = 1536u * 1152u * 2u;

inline constexpr int kOverlayTiles = 16;

// Resets the state and negotiates the surface; true when a surface was made. Without overlay
// support the probed size stays 0 x 0; when no size fits it becomes 320 x 240 with no surface.
bool InitOverlay();
// Hides and drops the surface; the probed size stays.
void ReleaseOverlay();
// True when the probed size holds the grid of that many cameras (side 2 up to 4, 3 up to 9, else
// 4) of cells of that size, a width above 384 counting half. Probes once (InitOverlay, then
// ReleaseOverlay) while no size has been probed.
bool OverlayFitsDivision(int cameras, int cellWidth, int cellHeight);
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
// Bit n set: tile n's pictures are written enlarged.
void SetOverlayEnlargeSet(WORD tiles);
// Tile origin in surface pixels and signed horizontal shift; both answer the tile. A tile outside
// 0..15 is ignored.
int SetOverlayTileOrigin(int tile, int x, int y);
int SetOverlayTileShift(int tile, int shift);
// Writes a width x height picture (2 x width bytes a row) into the tile by the first rule that
// applies (full scale: enlarged twofold, copied with the 360-wide cut and the shift, or taken at
// half width; otherwise copied whole for an enlarged tile, else at quarter size); picture and cell
// size become width x height. A null picture writes nothing. False without a surface, when the
// surface is lost, or for a tile outside 0..15.
bool CopyPictureToTile(const BYTE* picture, int tile, int width, int height);
// Black over width / 2 pixel pairs of each of height rows from the tile's origin; false for a
// width or height that is not positive, without a surface, or when it is lost.
bool ClearOverlayTile(int tile, int width, int height);
// Black over the whole surface; false without a surface or when it is lost.
bool ClearOverlaySurface();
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
// Copies the surface's pixels (pitch x height bytes) under its lock; false without a surface.
bool ReadOverlaySurface(std::vector<BYTE>& pixels, int& width, int& height, int& pitch);
// Hands the surface's pixels to fn under its lock, without a copy (the display window scales the
// part it shows from them); false, fn not called, without a surface or while it is lost.
bool VisitOverlaySurface(const std::function<void(const BYTE* pixels, int width, int height, int pitch)>& fn);

// For tests only. Back to the state at program start (nothing probed, knobs off).
void ResetOverlayForTests();
// Without support, InitOverlay finds no overlay capability.
void SetOverlaySupportForTests(bool supported);
// The current surface (when there is one) and the next surfaces made, `surfaces` in all, are lost
// as a display-mode change loses them: locks fail and a show reports the loss.
void LoseOverlaySurfaceForTests(int surfaces = 1);
