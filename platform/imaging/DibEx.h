// The bitmap object the client's windows own: a CDib that reads itself from a BMP file or is
// composed from a decoded picture. The skins, the splash, the setup pages and the live view keep
// their pictures in it. The pixels stay here, Qt-free; DrawEx and DrawArea are the window
// layer's (platform/ui/DibExDraw.cpp), so only code that links the window layer calls them.
#pragma once

#include "platform/imaging/Dib.h"

#include <string_view>

class CDC;

class CDibEx : public CDib {
public:
    CDibEx();
    ~CDibEx() override;

    // Reads the BMP file of that name: '\' and '/' both separate folders and each name is found
    // whatever its case, as the system spells its files several ways. True when the file was
    // read; otherwise the picture stays as it was and GetLastReadResult tells why.
    bool ReadDib(std::string_view fileName);
    int GetLastReadResult() const { return m_lastRead; }
    // Takes the other bitmap's picture and read result, leaving it empty (a picture read on
    // another thread, handed to the bitmap its users already hold).
    void TakeFrom(CDibEx& other);

    // Takes a picture of packed 24-bit rows, bottom row first (CImageScale::DibExCompose).
    bool Compose(const BYTE* rows, int width, int height) { return TakePacked(rows, width, height); }

    // Releases the picture and every byte it was composed from. The bitmap always owns its
    // pixels, so the flag (kept for the callers, who pass it by habit) changes nothing.
    void EmptyEx(bool flag);

    // Draws the part of the picture from the source point at one screen pixel per picture pixel,
    // with its top-left corner at the destination point. The part is bounded by the destination
    // size, the source size and the picture: a source size larger than the picture (the setup
    // pages pass twice the size) never scales it. FALSE when empty or nothing lies inside.
    BOOL DrawEx(CDC* dc, POINT dest, SIZE size, POINT src, SIZE srcSize, DWORD rop) const;
    // Copies the size-sized part at the source point to the destination point (skin pieces).
    BOOL DrawArea(CDC* dc, POINT dest, POINT src, SIZE size, DWORD rop) const;

private:
    int m_lastRead = 0;
};
