/*
 * Takes an area through learning into detection, one picture per call: the first becomes the
 * background, the second measures the noise against it, and later ones are differenced and counted
 * as active blocks. Process takes the lock around ProcessLocked, which drives these steps through
 * m_state.
 */
#include "AreaDetector.h"

#include "platform/base/Clock.h"

#include <algorithm>
#include <chrono>

void CAreaDetector::SetRect(const analytics::Rect& rect) {
    if (!IsEnabled())
        return;
    m_rect = rect;
    // A rectangle read from a site's file may span more than an int holds.
    const auto extent = [](int from, int to) {
        // Subtracting in 64 bits avoids overflow: -2000000000 to 2000000000 is 4000000000, held to
        // INT32_MAX. Reversed edges give 0.
        return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, INT32_MAX));
    };
    SetAreaSize(extent(rect.left, rect.right), extent(rect.top, rect.bottom));
}

analytics::Rect CAreaDetector::GetRect() const {
    return IsEnabled() ? m_rect : analytics::Rect{};
}

void CAreaDetector::SetRefresh(int seconds) {
    // kRefreshNever is tested first because the clamp would turn -1 into 1; 0 becomes 1 and 3600
    // becomes 1800.
    m_refresh = seconds == kRefreshNever ? kRefreshNever : std::clamp(seconds, kMinRefresh, kMaxRefresh);
}

void CAreaDetector::SetName(std::string name) {
    if (name.size() > kNameChars - 1)
        name.resize(kNameChars - 1);
    m_name = std::move(name);
}

void CAreaDetector::SetSoundPath(std::string path) {
    if (path.size() > kSoundPathChars - 1)
        path.resize(kSoundPathChars - 1);
    m_soundPath = std::move(path);
}

uint32_t CAreaDetector::NowSeconds() const {
    if (m_clock)
        return m_clock();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(plat::Now().time_since_epoch()).count());
}

void CAreaDetector::TakeBackground(const uint8_t* image, int width, int bpp) {
    if (!IsEnabled())
        return;
    CopyBackground(image, width, bpp, m_rect);
    m_lastBackground = NowSeconds();
}

void CAreaDetector::RefreshBackgroundIfDue(const uint8_t* image, int width, int bpp) {
    if (m_refresh == kRefreshNever)
        return;
    // Strictly greater: with a refresh of 5, a background taken at 100 is renewed at 106, not 105.
    // Signed 64-bit values make a clock set back give a negative age, not a huge one.
    if (static_cast<int64_t>(NowSeconds()) - static_cast<int64_t>(m_lastBackground) > m_refresh)
        TakeBackground(image, width, bpp);
}

int CAreaDetector::ProcessLocked(const uint8_t* image, int width, int height, int bpp) {
    if (!IsEnabled())
        return 0;
    // The rectangle must lie inside the picture we are given, else we would read outside it.
    if (image == nullptr || bpp <= 0 || m_rect.IsEmpty() || m_rect.left < 0 || m_rect.top < 0 ||
        m_rect.right > width || m_rect.bottom > height)
        return 0;
    if (m_state == 1) {
        TakeBackground(image, width, bpp);
        m_state = 2;
        return 0;
    }
    if (m_state == 2) {
        Difference(image, width, bpp, m_rect);
        // Must run before any Detect, which overwrites the cell differences with scores and scales
        // its thresholds by this noise.
        ComputeNoise();
        m_state = 0;
        return 0;
    }
    if (m_state > 0)
        return 0;
    Difference(image, width, bpp, m_rect);
    const int blocks = Detect();
    // Only a picture without active blocks may become background, so a moving object is not
    // learned into it.
    if (blocks == 0)
        RefreshBackgroundIfDue(image, width, bpp);
    return blocks;
}

int CAreaDetector::Process(const uint8_t* image, int width, int height, int bpp) {
    std::lock_guard lock(m_lock);
    return ProcessLocked(image, width, height, bpp);
}

void CAreaDetector::Clear() {
    std::lock_guard lock(m_lock);
    m_enabled = 0;
    FreePlanes();
    ClearObjects();
    m_activeHours = 0;
    m_email = 0;
    m_dialOut = 0;
    m_soundPath.clear();
}
