// Text drawing of the client's painting code: a text once, or with a one-pixel outline. Each
// function keeps one font of its own (height, width, weight and face), remade only when a call
// asks for another, so repeated painting does not make a font every time. UI thread only.
#pragma once

#include "platform/ui/Gdi.h"

#include <string>

class CDC;

void DrawTextCached(CDC* dc, int x, int y, const char* text, int height, int width, int weight,
                    COLORREF textColor, const char* faceName, int bkMode);
// The text as DrawTextCached fits it into maxWidth pixels: whole when it fits, else its start and
// its end with "..." between them (a path keeps its last folder).
std::string FitTextCached(CDC* dc, const std::string& text, int maxWidth, int height, int width, int weight,
                          const char* faceName);
// The width in pixels of the text as DrawTextCached draws it.
int TextWidthCached(CDC* dc, const std::string& text, int height, int width, int weight,
                    const char* faceName);
// Draws the text four times one pixel left, right, up and down in the outline colour, then at
// (x, y) in the text colour; nothing when x or y is not positive.
void DrawOutlinedText(CDC* dc, int x, int y, const char* text, int height, int width, int weight,
                      COLORREF outlineColor, COLORREF textColor, const char* faceName, int bkMode);
