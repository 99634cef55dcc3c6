/*
 * Holds one RGB32 picture and answers in the terms of a GDI bitmap object. LoadBitmap goes through
 * LoadFile, and LoadFile through Attach, which converts the pixels. Creating and loading are
 * refused while a picture is held, so DeleteObject comes first; Attach alone replaces it.
 */
#include "platform/ui/Bitmap.h"

#include "platform/ui/Resources.h"

#include <QString>

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
    if (!m_image.isNull() || width <= 0 || height <= 0)
        return FALSE;
    m_image = QImage(width, height, QImage::Format_RGB32);
    if (m_image.isNull())
        return FALSE;
    m_image.fill(Qt::black);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    return LoadFile(ui::BitmapResourcePath(resourceId));
}

BOOL CBitmap::LoadFile(const std::filesystem::path& path) {
    if (!m_image.isNull())
        return FALSE;
    QImage image;
    if (!image.load(QString::fromStdString(path.string())))
        return FALSE;
    return Attach(image);
}

BOOL CBitmap::Attach(const QImage& image) {
    if (image.isNull())
        return FALSE;
    m_image = image.convertToFormat(QImage::Format_RGB32);
    return m_image.isNull() ? FALSE : TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const {
    if (m_image.isNull() || !bm)
        return 0;
    bm->bmType = 0;
    bm->bmWidth = m_image.width();
    bm->bmHeight = m_image.height();
    // This is the row as held, four bytes a pixel: a width of 10 gives 40, though 24 bits are
    // reported below.
    bm->bmWidthBytes = static_cast<LONG>(m_image.bytesPerLine());
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 24;
    // The pixels are not handed out here; Image gives access to them.
    bm->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const {
    return {m_image.width(), m_image.height()};
}

BOOL CBitmap::DeleteObject() {
    if (m_image.isNull())
        return FALSE;
    m_image = QImage();
    return TRUE;
}
