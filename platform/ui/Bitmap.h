// A 24-bit bitmap of the window code, drawn through a memory device context and copied with the
// block transfers. Bitmaps by resource id come from the artwork made at build time. The pixels
// are held one per 32-bit word (the unused byte set), which every drawing operation handles.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Geometry.h"

#include <QImage>

#include <filesystem>

class CDC;

class CBitmap {
public:
    CBitmap() = default;
    // A black bitmap of the given size (the device context only names the kind of bitmap).
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Loads the bitmap resource of that id; false when there is none.
    BOOL LoadBitmap(UINT resourceId);
    // Loads a bitmap file (BMP or any picture Qt reads); false when it cannot be read.
    BOOL LoadFile(const std::filesystem::path& path);
    // Takes a picture (converted to 24 bits).
    BOOL Attach(const QImage& image);
    int GetBitmap(BITMAP* bm) const;
    CSize GetSize() const;
    BOOL DeleteObject();
    const void* GetSafeHandle() const { return m_image.isNull() ? nullptr : this; }
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};
