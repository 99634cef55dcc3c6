// Every face cell and panel piece that the skin record places in the button bitmap, with the
// control it serves: what the artwork program draws and what the skin's tests check. A cell that
// several controls share (the sixteen row cells serve cameras, sensors, outputs and presets) is
// listed once, under the first of them.
#pragma once

#include "source/center/look/SkinInfo.h"

#include <vector>

// Faces of a skinned button side by side: normal, hover, down; a blinking kind adds down and lit.
inline constexpr int kSkinButtonFaces = 3;
inline constexpr int kSkinBlinkingButtonFaces = 4;

struct SKIN_CELL_INFO {
    int id;           // the control of template 102 whose face it is (0: an alternative face)
    const char* name; // what the face shows
    POINT cell;
    SIZE size;
    int faces;
};

struct SKIN_PIECE_INFO {
    const char* name;
    POINT source;
    SIZE size; // the largest part ever copied
};

std::vector<SKIN_CELL_INFO> GetSkinButtonCells(const tagSKIN_INFO& skin);
std::vector<SKIN_PIECE_INFO> GetSkinPieces(const tagSKIN_INFO& skin);
