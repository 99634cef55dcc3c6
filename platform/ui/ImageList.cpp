/*
 * Keeps a list of equally sized ARGB pictures cut from images, bitmaps or icons, and paints them
 * by index. Create must come first, as it sets the size the Add functions cut or scale to; until
 * then they answer -1. The bitmap forms turn masked pixels transparent and pass the result to the
 * QImage form. Draw goes through DrawIndirect, which takes the picture from Image, with the
 * background colour behind it, and then adds tint and overlay.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Icon.h"

#include <QPainter>

BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    // A second Create fails until DeleteImageList has run.
    if (m_created || cx <= 0 || cy <= 0)
        return FALSE;
    m_size = CSize(cx, cy);
    m_created = true;
    return TRUE;
}

int CImageList::Add(const QImage& image) {
    if (!m_created || image.isNull())
        return -1;
    const int first = GetImageCount();
    // A strip is cut into whole pieces: 70 pixels at a width of 16 give 4, and the last 6 are
    // dropped. An image narrower than one piece still gives one.
    const int count = std::max(1, image.width() / m_size.cx);
    for (int i = 0; i < count; ++i) {
        QImage piece =
            image.copy(i * m_size.cx, 0, m_size.cx, m_size.cy).convertToFormat(QImage::Format_ARGB32);
        m_images.push_back(piece);
    }
    // The index of the first new picture; the others of the strip follow it.
    return first;
}

int CImageList::Add(HICON icon) {
    const QImage picture = ui::IconImage(icon);
    if (!m_created || picture.isNull())
        return -1;
    const int first = GetImageCount();
    m_images.push_back(picture.scaled(m_size.cx, m_size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_ARGB32));
    return first;
}

COLORREF CImageList::SetBkColor(COLORREF colour) {
    const COLORREF before = m_back;
    // Used when a picture is drawn or fetched; the stored pictures do not change.
    m_back = colour;
    return before;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
    if (!bitmap || bitmap->Image().isNull())
        return -1;
    QImage image = bitmap->Image().convertToFormat(QImage::Format_ARGB32);
    if (mask && !mask->Image().isNull()) {
        const QImage& m = mask->Image();
        for (int y = 0; y < image.height() && y < m.height(); ++y)
            for (int x = 0; x < image.width() && x < m.width(); ++x)
                if (QColor(m.pixel(x, y)).lightness() > 127)
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return Add(image);
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColor) {
    if (!bitmap || bitmap->Image().isNull())
        return -1;
    QImage image = bitmap->Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(maskColor), GetGValue(maskColor), GetBValue(maskColor));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (key & 0xFFFFFF))
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return Add(image);
}

BOOL CImageList::Remove(int index) {
    if (index == -1) {
        m_images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount())
        return FALSE;
    // Later pictures move down by one: after Remove(1), the former index 2 is 1.
    m_images.erase(m_images.begin() + index);
    return TRUE;
}

BOOL CImageList::SetOverlayImage(int image, int overlay) {
    // Overlay numbers start at 1 because 0 in a draw style means no overlay.
    if (image < 0 || image >= GetImageCount() || overlay < 1 || overlay > 15)
        return FALSE;
    m_overlays[overlay] = image;
    return TRUE;
}

QImage CImageList::Image(int index) const {
    if (index < 0 || index >= GetImageCount())
        return QImage();
    QImage picture = m_images[static_cast<size_t>(index)];
    // With CLR_NONE the picture keeps its transparent pixels; with a colour it comes back opaque.
    if (m_back != CLR_NONE) {
        QImage back(picture.size(), QImage::Format_ARGB32);
        back.fill(QColor(GetRValue(m_back), GetGValue(m_back), GetBValue(m_back)));
        QPainter p(&back);
        p.drawImage(0, 0, picture);
        p.end();
        picture = back;
    }
    return picture;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT point, UINT style) const {
    return DrawIndirect(dc, image, point, style, ILS_NORMAL);
}

BOOL CImageList::DrawIndirect(CDC* dc, int image, POINT point, UINT style, DWORD state) const {
    if (!dc || !dc->Painter() || image < 0 || image >= GetImageCount())
        return FALSE;
    // The disabled look is drawn straight from the stored picture and ends here, so background,
    // tint and overlay are not applied.
    if (state & ILS_SATURATE) {
        dc->DrawState(CPoint(point), m_size, m_images[static_cast<size_t>(image)], DSS_DISABLED);
        return TRUE;
    }
    QPainter* p = dc->Painter();
    QImage picture = Image(image);
    if (style & (ILD_BLEND50 | ILD_BLEND25)) {
        // Blended with the highlight colour, as a selected item's icon.
        QPainter blend(&picture);
        // Tints only where the picture has pixels, so transparent parts stay so. It works on the
        // copy from Image, not on the stored picture.
        blend.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
        blend.fillRect(picture.rect(),
                       QColor(GetRValue(h), GetGValue(h), GetBValue(h), (style & ILD_BLEND50) ? 128 : 64));
    }
    p->drawImage(point.x, point.y, picture);
    // The overlay number sits in the bits from 8 up: a style of 0x200 asks for overlay 2. Its
    // picture is drawn as stored, without the background colour, so the one below shows through.
    const int overlay = static_cast<int>((style & ILD_OVERLAYMASK) >> 8);
    if (overlay > 0 && m_overlays[overlay] >= 0)
        p->drawImage(point.x, point.y, m_images[static_cast<size_t>(m_overlays[overlay])]);
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (!m_created)
        return FALSE;
    m_images.clear();
    m_created = false;
    return TRUE;
}
