// Where the live view reads a site's camera titles and the current session's connection when a
// picture brings none: a cell's caption over a dial-up line and under a played picture, and the
// PTZ checks of a click. CSiteCameraTitles reads the sites' own setup stores and the current
// session under the site context lock, on any thread, without asking the main window.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class ICameraTitleSource {
public:
    virtual ~ICameraTitleSource() = default;
    // The camera's title and kind byte from the hardware setup of the site in that slot (-1: the
    // current site); false when the site has no hardware setup loaded.
    virtual bool GetCameraTitle(int site, int camera, std::string& title, BYTE& kind) const = 0;
    // The current session is connected.
    virtual bool IsSessionConnected() const = 0;
};

class CSiteCameraTitles final : public ICameraTitleSource {
public:
    bool GetCameraTitle(int site, int camera, std::string& title, BYTE& kind) const override;
    bool IsSessionConnected() const override;

    // The one source of the client.
    static const CSiteCameraTitles& Instance();
};
