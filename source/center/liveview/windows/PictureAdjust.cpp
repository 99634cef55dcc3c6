/*
 * Applies step-by-step adjustments to a YUY2 picture in the caller's buffer. Adjust saves the
 * untouched picture on the first command, StepValues moves one value, and Render turns the saved
 * picture into 24-bit, runs the filters in a fixed order and writes YUY2 back. Because each
 * command renders from the saved picture with the full set of values, losses do not add up from
 * step to step. Restoring or committing ends that cycle and makes the object fresh again.
 * SmoothSharpYuy2 stands apart: it filters only the luma and keeps no state.
 */
#include "source/center/liveview/windows/PictureAdjust.h"

#include "platform/imaging/YuvConvert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Limits of the values (minimum, maximum, step); gamma's steps depend on the side of 1.0.
struct Limit {
    int minimum, maximum, step;
};
constexpr Limit kBrightness{-100, 100, 2};
constexpr Limit kContrast{-100, 100, 2};
constexpr Limit kNoise{0, 4, 1};
constexpr Limit kSmooth{0, 6, 1};
constexpr Limit kSharp{0, 6, 1};
// The step is 0 because StepValues picks gamma's step itself and never passes this limit to Step.
constexpr Limit kGamma{1000, 100000, 0}; // ten-thousandths
constexpr Limit kDeSkew{-450, 450, 10};
constexpr Limit kRotation{0, 7, 1};
// Gamma is counted in whole ten-thousandths so that steps up and down meet exactly at 1.0: 9875 +
// 125 and 11250 - 1250 both give 10000, with no rounding drift.
constexpr int kGammaOne = 10000;
constexpr int kGammaCoarse = 1250; // 0.125 from 1.0 upward
constexpr int kGammaFine = 125;    // 0.0125 below 1.0

void Step(int& value, const Limit& limit, int direction) {
    // A step past the end stays at the end: brightness 100 raised by 2 is clamped back to 100.
    value = std::clamp(value + direction * limit.step, limit.minimum, limit.maximum);
}

BYTE Clamp(int v) {
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

} // namespace

void Bgr24ToYuy2(const BYTE* bgr, int width, int height, BYTE* yuy2) {
    const long pixels = static_cast<long>(width) * height;
    // Works on pairs, since YUY2 shares one U and one V between two pixels. With an odd pixel
    // count the last pixel is not written.
    for (long p = 0; p + 1 < pixels; p += 2) {
        const BYTE* a = bgr + 3 * p;
        const BYTE* b = bgr + 3 * (p + 1);
        // White (255, 255, 255) gives 56228 / 256 = 219, plus 16 = 235; black gives 16. These are
        // the ends of the studio range.
        auto luma = [](const BYTE* c) { return (66 * c[2] + 129 * c[1] + 25 * c[0] + 128) / 256 + 16; };
        const int r = (a[2] + b[2]) / 2, g = (a[1] + b[1]) / 2, bl = (a[0] + b[0]) / 2;
        BYTE* out = yuy2 + 2 * p;
        out[0] = Clamp(luma(a));
        out[1] = Clamp((-38 * r - 74 * g + 112 * bl + 128) / 256 + 128);
        out[2] = Clamp(luma(b));
        out[3] = Clamp((112 * r - 94 * g - 18 * bl + 128) / 256 + 128);
    }
}

void CPictureAdjust::Reset() {
    // An empty saved picture is what IsFresh tests, so clearing it is what makes the object fresh;
    // shrinking asks for the memory back as well. The work pictures keep theirs.
    m_saved.clear();
    m_saved.shrink_to_fit();
    m_savedWidth = m_savedHeight = 0;
    m_values = AdjustValues{};
}

bool CPictureAdjust::StepValues(int command) {
    AdjustValues& v = m_values;
    switch (command) {
    case kAdjustBrightUp:
        Step(v.brightness, kBrightness, 1);
        break;
    case kAdjustBrightDown:
        Step(v.brightness, kBrightness, -1);
        break;
    case kAdjustContrastUp:
        Step(v.contrast, kContrast, 1);
        break;
    case kAdjustContrastDown:
        Step(v.contrast, kContrast, -1);
        break;
    case kAdjustNoiseUp:
        Step(v.noise, kNoise, 1);
        break;
    case kAdjustNoiseDown:
        Step(v.noise, kNoise, -1);
        break;
    case kAdjustSmoother:
        // Smooth and sharp act as one scale, so the opposite value is brought down to 0 first.
        // From sharp 1, the first press gives sharp 0 and the second smooth 1.
        if (v.sharp != 0)
            Step(v.sharp, kSharp, -1);
        else
            Step(v.smooth, kSmooth, 1);
        break;
    case kAdjustSharper:
        if (v.smooth != 0)
            Step(v.smooth, kSmooth, -1);
        else
            Step(v.sharp, kSharp, 1);
        break;
    case kAdjustGammaUp:
        // At exactly 1.0 the way up takes the coarse step (10000 to 11250) and the way down the
        // fine one (10000 to 9875), hence >= here and > in the case below.
        v.gamma = std::min(v.gamma + (v.gamma >= kGammaOne ? kGammaCoarse : kGammaFine), kGamma.maximum);
        break;
    case kAdjustGammaDown:
        v.gamma = std::max(v.gamma - (v.gamma > kGammaOne ? kGammaCoarse : kGammaFine), kGamma.minimum);
        break;
    case kAdjustDeSkewDown:
        Step(v.deskew, kDeSkew, -1);
        break;
    case kAdjustDeSkewUp:
        Step(v.deskew, kDeSkew, 1);
        break;
    case kAdjustRotateUp:
        Step(v.rotation, kRotation, 1);
        break;
    case kAdjustRotateDown:
        Step(v.rotation, kRotation, -1);
        break;
    // Known commands that move no value: Adjust still saves the picture if needed and renders it
    // with the present values.
    case kAdjustNone1021:
    case kAdjustNone1024:
        break;
    default:
        return false;
    }
    return true;
}

bool CPictureAdjust::Adjust(BYTE* buffer, int command, int width, int height) {
    // Odd widths are refused because a row of YUY2 must hold whole pixel pairs.
    if (buffer == nullptr || width <= 0 || height <= 0 || width % 2 != 0)
        return false;
    const size_t len = static_cast<size_t>(width) * height * 2;
    if (command == kAdjustRestore) {
        // Nothing was adjusted, so the buffer already shows the original and the restore counts as
        // done.
        if (IsFresh())
            return true;
        // A saved picture of another size belongs to pictures the cell no longer shows.
        const bool same = m_savedWidth == width && m_savedHeight == height;
        if (same)
            std::memcpy(buffer, m_saved.data(), len);
        // The saved picture is dropped even when its size did not match, so the next command
        // starts from the buffer it is given.
        Reset();
        return same;
    }
    if (IsFresh() || m_savedWidth != width || m_savedHeight != height) {
        m_saved.assign(buffer, buffer + len);
        m_savedWidth = width;
        m_savedHeight = height;
        // Values reached on a picture of another size must not carry over to the new one.
        m_values = AdjustValues{};
    }
    if (!StepValues(command)) {
        // Puts the saved picture back and forgets it. The answer is false even though this restore
        // succeeds.
        Adjust(buffer, kAdjustRestore, width, height);
        return false;
    }
    // The buffer still holds the result of the last command; without this copy the filters would
    // run on top of it.
    std::memcpy(buffer, m_saved.data(), len);
    Render(buffer, width, height);
    return true;
}

void CPictureAdjust::Render(BYTE* buffer, int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * height;
    m_rgb.resize(pixels * 3);
    m_work.resize(pixels * 3);
    BYTE* rgb = m_rgb.data();
    YUV_YUV422toRGB(buffer, rgb, width, height);
    const AdjustValues& v = m_values;
    // Every filter works in place; the next reads what the one before wrote.
    m_clean.CleanBrightContrastGamma(rgb, rgb, width, height, v.brightness, v.contrast, v.Gamma());
    if (v.noise != 0)
        m_clean.CleanNoiseReduction(rgb, rgb, width, height, v.noise);
    // The value 0 means off, so values 1 to 6 become filter levels 0 to 5.
    if (v.smooth != 0)
        m_filter.Smooth(rgb, rgb, width, height, v.smooth - 1);
    if (v.sharp != 0)
        m_filter.Sharp(rgb, rgb, width, height, v.sharp - 1);
    if (v.deskew != 0)
        m_clean.CleanDeSkew(rgb, rgb, width, height, v.deskew);
    if (v.rotation != 0) {
        const size_t row = static_cast<size_t>(width) * 3;
        // In this branch 20 columns at each side keep the unturned picture; in the other it is 10,
        // which is why that one asks for a width above 20.
        if (v.rotation % 2 == 1 && width > 384) {
            // Field pictures have pixels twice as tall as wide: the turn is made on the picture
            // stretched to double height, and every second row of it taken back.
            m_tall.resize(pixels * 6);
            m_tallTurned.resize(pixels * 6);
            if (m_export.Resize(rgb, m_tall.data(), width, height, width, 2 * height) &&
                m_clean.CleanRotate(m_tall.data(), m_tallTurned.data(), width, 2 * height, v.rotation))
                for (int r = 0; r < height; ++r)
                    std::memcpy(rgb + r * row + 20 * 3, m_tallTurned.data() + 2 * r * row + 20 * 3,
                                static_cast<size_t>(width - 40) * 3);
        } else if (width > 20 && m_clean.CleanRotate(rgb, m_work.data(), width, height, v.rotation)) {
            for (int r = 0; r < height; ++r)
                std::memcpy(rgb + r * row + 10 * 3, m_work.data() + r * row + 10 * 3,
                            static_cast<size_t>(width - 20) * 3);
        }
    }
    Bgr24ToYuy2(rgb, width, height, buffer);
}

bool CPictureAdjust::Commit(BYTE* buffer, int width, int height) {
    if (IsFresh() || buffer == nullptr || m_savedWidth != width || m_savedHeight != height)
        return false;
    // The sizes were just compared, so the saved picture and the buffer have the same length. The
    // restore that follows copies the same bytes back and resets the values: after committing
    // brightness 10, the next step up starts again at 2, on the brighter picture.
    std::memcpy(m_saved.data(), buffer, m_saved.size());
    return Adjust(buffer, kAdjustRestore, width, height);
}

bool SmoothSharpYuy2(const BYTE* src, BYTE* dst, int width, int height, int level, std::vector<BYTE>& work) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * height;
    // The whole picture is copied first, so the chroma is in place and a failing filter leaves dst
    // with the unfiltered picture.
    if (src != dst)
        std::memcpy(dst, src, pixels * 2);
    level = std::clamp(level, -2, 2);
    if (level == 0)
        return true;
    // The filter takes three bytes a pixel: the luma goes in three times and one comes back.
    work.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        work[3 * i] = work[3 * i + 1] = work[3 * i + 2] = dst[2 * i];
    // Levels 1 and 2 either way give strengths 2 and 5.
    const int strength = 3 * std::abs(level) - 1;
    CImageFilter filter;
    const bool ok = level < 0 ? filter.Smooth(work.data(), work.data(), width, height, strength)
                              : filter.Sharp(work.data(), work.data(), width, height, strength);
    if (!ok)
        return false;
    // Writes the even bytes, which hold the luma; the odd ones, U and V, stay as copied.
    for (size_t i = 0; i < pixels; ++i)
        dst[2 * i] = work[3 * i];
    return true;
}
