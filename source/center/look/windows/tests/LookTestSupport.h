// Shared pieces of the look's window tests: the main window as the look's windows see it, and
// colour counting in grabbed pictures.
#pragma once

#include "platform/ui/Geometry.h"
#include "source/center/look/windows/MainWindowLink.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace look_test {

// Answers the look's windows as the main window would, from the test's settings.
class FakeMainWindow : public CMainWindowLink {
public:
    bool searchShown = false;
    uint16_t searchSelection = 0;
    uint16_t liveMask = 0;
    HWND cameraWindow = nullptr;

    bool IsSearchPanelShown() override { return searchShown; }
    uint16_t GetSearchCameraSelection() override { return searchSelection; }
    uint16_t GetLiveCameraMask() override { return liveMask; }
    void SetCameraWindow(HWND hwnd) override { cameraWindow = hwnd; }
    HWND GetCameraWindow() override { return cameraWindow; }
    void RemoveSiteCamera(int slot, int camera) override { removed.emplace_back(slot, camera); }
    std::vector<std::pair<int, int>> removed; // (slot, camera) of each removal, in order
};

inline bool Near(QRgb p, COLORREF c, int tolerance = 40) {
    return std::abs(qRed(p) - GetRValue(c)) < tolerance && std::abs(qGreen(p) - GetGValue(c)) < tolerance &&
           std::abs(qBlue(p) - GetBValue(c)) < tolerance;
}

// Pixels of the rectangle near the colour.
inline int Count(const QImage& image, const CRect& r, COLORREF c) {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
        for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x)
            n += Near(image.pixel(x, y), c) ? 1 : 0;
    return n;
}

} // namespace look_test
