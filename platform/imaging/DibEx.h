// The bitmap object the client's windows own: a CDib that reads itself from a BMP file. The
// skins, the splash, the setup pages and the live view keep their pictures in it.
#pragma once

#include "platform/imaging/Dib.h"

#include <string_view>

class CDibEx : public CDib {
public:
    CDibEx();
    ~CDibEx() override;

    // Reads the BMP file of that name: '\' and '/' both separate folders and each name is found
    // whatever its case, as the system spells its files several ways. True when the file was
    // read; otherwise the picture stays as it was and GetLastReadResult tells why.
    bool ReadDib(std::string_view fileName);
    int GetLastReadResult() const { return m_lastRead; }

private:
    int m_lastRead = 0;
};
