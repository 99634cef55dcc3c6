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

void CDibEx::EmptyEx(bool /*flag*/) {
    Empty();
}
