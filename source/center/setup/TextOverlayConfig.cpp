#include "source/center/setup/TextOverlayConfig.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// Where each field of a line stands. The file puts the two delays before the areas; the record
// keeps them last. reach is how long the trimmed line must be (strictly) for an area field to be
// read; the seven leading fields are always read.
struct Column {
    int32_t tagTEXT_OVERLAY::*field;
    size_t start;
    size_t width;
    size_t reach;
};
constexpr Column kColumns[] = {
    {&tagTEXT_OVERLAY::nCamera, 0, 2, 0},       {&tagTEXT_OVERLAY::nEnable, 3, 1, 0},
    {&tagTEXT_OVERLAY::nShowOnLive, 5, 1, 0},   {&tagTEXT_OVERLAY::nColor, 7, 1, 0},
    {&tagTEXT_OVERLAY::nBrightness, 9, 3, 0},   {&tagTEXT_OVERLAY::nScrollDelay, 13, 4, 0},
    {&tagTEXT_OVERLAY::nTextDelay, 18, 4, 0},   {&tagTEXT_OVERLAY::nArea1Chars, 23, 2, 22},
    {&tagTEXT_OVERLAY::nArea1Lines, 26, 2, 25}, {&tagTEXT_OVERLAY::nArea1X, 29, 3, 28},
    {&tagTEXT_OVERLAY::nArea1Y, 33, 3, 32},     {&tagTEXT_OVERLAY::nArea2Chars, 37, 2, 36},
    {&tagTEXT_OVERLAY::nArea2Lines, 40, 2, 39}, {&tagTEXT_OVERLAY::nArea2X, 43, 3, 42},
    {&tagTEXT_OVERLAY::nArea2Y, 47, 3, 46},
};

// A line longer than this is not a line of the file; only its head is looked at.
constexpr size_t kMaxLine = 4096;
// The most of the file after its sixteenth line that is kept to be written back.
constexpr size_t kMaxTail = 64 * 1024;

// Leading decimal digits, 0 for none (no sign: the file holds none).
int32_t LeadingNumber(std::string_view text) {
    int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value > 99999999)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view Trim(std::string_view line) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!line.empty() && blank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blank(line.back()))
        line.remove_suffix(1);
    return line;
}

// Zero-padded to width; a longer number keeps its leftmost digits.
std::string Fixed(int32_t value, size_t width) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits.substr(0, width);
}

} // namespace

bool IsAreaComplete(const tagTEXT_OVERLAY& o, int area) {
    if (area == 0)
        return o.nArea1Chars && o.nArea1Lines && o.nArea1X && o.nArea1Y;
    return o.nArea2Chars && o.nArea2Lines && o.nArea2X && o.nArea2Y;
}

void SetTextOverlayDefault(tagTEXT_OVERLAY& o, uint32_t captureUnitCode) {
    const int32_t camera = o.nCamera;
    o = tagTEXT_OVERLAY{camera, 1,  1,   0, 122, captureUnitCode == kWideTextCaptureUnit ? 54 : 51,
                        21,     10, 10,  0, 0,   0,
                        0,      1,  1800};
}

std::string FormatTextOverlayLine(const tagTEXT_OVERLAY& o) {
    std::string line(kTextOverlayLineLength, ',');
    for (const Column& c : kColumns)
        line.replace(c.start, c.width, Fixed(o.*c.field, c.width));
    return line;
}

void ParseTextOverlayLine(std::string_view line, tagTEXT_OVERLAY& o, uint32_t captureUnitCode) {
    line = Trim(line);
    if (line.empty())
        return;
    for (const Column& c : kColumns) {
        if (c.reach && line.size() <= c.reach) {
            o.*c.field = 0;
            continue;
        }
        o.*c.field = c.start < line.size() ? LeadingNumber(line.substr(c.start, c.width)) : 0;
    }
    if (!IsAreaComplete(o, 0) && !IsAreaComplete(o, 1))
        SetTextOverlayDefault(o, captureUnitCode);
}

CTextOverlayConfig::CTextOverlayConfig(uint32_t captureUnitCode)
    : m_strFileName("display.dat"), m_captureUnitCode(captureUnitCode) {
    for (int i = 0; i < kCameras; ++i) {
        m_overlay[i].nCamera = i + 1;
        SetDefault(i);
    }
}

void CTextOverlayConfig::SetDefault(int camera) {
    if (camera >= 0 && camera < kCameras)
        SetTextOverlayDefault(m_overlay[camera], m_captureUnitCode);
}

void CTextOverlayConfig::SetAllDefaults() {
    for (int i = 0; i < kCameras; ++i)
        SetDefault(i);
}

void CTextOverlayConfig::Load() {
    for (ReadLine& read : m_read)
        read = ReadLine{};
    m_tail.clear();
    std::ifstream in(LocalFilePath(m_strFileName), std::ios::binary);
    if (!in) {
        SetAllDefaults();
        return;
    }
    std::string line;
    for (int i = 0; i < kCameras; ++i) {
        line.clear();
        // Lines are read with a bound: the rest of an overlong line is skipped, not stored.
        char c;
        bool any = false, ended = false, whole = true;
        while (in.get(c)) {
            any = true;
            if (c == '\n') {
                ended = true;
                break;
            }
            if (line.size() < kMaxLine)
                line.push_back(c);
            else
                whole = false;
        }
        if (!any)
            break; // past the end of the file: the remaining records stay as they are
        ParseTextOverlayLine(line, m_overlay[i], m_captureUnitCode);
        ReadLine& read = m_read[i];
        read.kept = whole;
        read.record = m_overlay[i];
        read.end = ended ? "\n" : "";
        if (ended && !line.empty() && line.back() == '\r') {
            line.pop_back();
            read.end = "\r\n";
        }
        read.text = std::move(line);
    }
    // What follows the sixteenth line is the site's; it is kept unless it is beyond a bound.
    std::string tail(kMaxTail + 1, '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (tail.size() <= kMaxTail)
        m_tail = std::move(tail);
}

int CTextOverlayConfig::Save() const {
    std::string bytes;
    bytes.reserve(kCameras * (kTextOverlayLineLength + 2) + m_tail.size());
    for (int i = 0; i < kCameras; ++i) {
        const tagTEXT_OVERLAY& o = m_overlay[i];
        const ReadLine& read = m_read[i];
        if (read.kept && std::memcmp(&read.record, &o, sizeof o) == 0) {
            bytes += read.text;
            // A last line without its end gets one only when more follows it.
            bytes += !read.end.empty() || (i + 1 == kCameras && m_tail.empty()) ? read.end : "\r\n";
            continue;
        }
        bytes += FormatTextOverlayLine(o);
        bytes += "\r\n";
    }
    bytes += m_tail;
    // One whole-file replace: a save that fails keeps the file that was there.
    return plat::ReplaceFileContents(LocalFilePath(m_strFileName), bytes, 0644) ? 1 : 0;
}
