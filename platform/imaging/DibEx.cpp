/*
 * Fills a bitmap from a named file, moving the pixels in only after a successful read but
 * recording the result code either way, or by taking over another bitmap's picture.
 */
#include "platform/imaging/DibEx.h"

#include "platform/base/FileLookup.h"
#include "platform/imaging/BmpReader.h"

#include <utility>

CDibEx::CDibEx() = default;

CDibEx::~CDibEx() = default;

bool CDibEx::ReadDib(std::string_view fileName) {
    if (fileName.empty()) {
        m_lastRead = plat::kBmpCannotOpen;
        return false;
    }
    plat::BmpPicture picture;
    m_lastRead = plat::ReadBmpFile(plat::ResolvePath(fileName), picture);
    if (m_lastRead != plat::kBmpOk)
        return false;
    TakePicture(std::move(picture));
    return true;
}

void CDibEx::TakeFrom(CDibEx& other) {
    // Without this, the clear below would drop the bitmap's own pixels while its width and height
    // stayed set.
    if (&other == this)
        return;
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_stride = std::exchange(other.m_stride, 0);
    m_bits = std::move(other.m_bits);
    other.m_bits.clear();
    m_lastRead = other.m_lastRead;
}

void CDibEx::EmptyEx(bool /*flag*/) {
    Empty();
}
