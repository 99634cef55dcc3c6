// CTextOverlayConfig, the text laid over each camera's video as display.dat keeps it: 16 lines of
// fixed columns, one per camera. The text overlay page edits the site's copy; the main window
// reads the station's own copy once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One camera's overlay settings; all fields are in the order of the record, not of the file.
struct tagTEXT_OVERLAY {
    int32_t nCamera;     // 1..16, as the file says
    int32_t nEnable;     // 1 overlay on
    int32_t nShowOnLive; // 1 also shown in live mode
    int32_t nColor;      // 0 automatic, 1 black, 2 white
    int32_t nBrightness; // 0..255
    int32_t nArea1Chars; // 0: no area
    int32_t nArea1Lines;
    int32_t nArea1X; // left edge, preview pixels
    int32_t nArea1Y; // top edge, preview pixels
    int32_t nArea2Chars;
    int32_t nArea2Lines;
    int32_t nArea2X;
    int32_t nArea2Y;
    int32_t nScrollDelay; // 0..3000
    int32_t nTextDelay;   // ms, 0..3000
};
static_assert(sizeof(tagTEXT_OVERLAY) == 60);

// The capture unit whose text area is 54 characters wide by default (51 on every other unit).
inline constexpr uint32_t kWideTextCaptureUnit = 0x81002003;
// A line of display.dat without its line end.
inline constexpr size_t kTextOverlayLineLength = 50;

// True when the area's four fields are all non-zero.
bool IsAreaComplete(const tagTEXT_OVERLAY& overlay, int area);
// The defaults of one camera; its camera number is kept.
void SetTextOverlayDefault(tagTEXT_OVERLAY& overlay, uint32_t captureUnitCode);
// The 50 columns of one record.
std::string FormatTextOverlayLine(const tagTEXT_OVERLAY& overlay);
// Reads one line over the record: blanks at both ends are ignored; an empty line leaves the record
// as it was; fields the line does not reach read as 0, malformed ones as their leading digits or
// 0; a record left with no complete area takes the defaults (its camera number kept).
void ParseTextOverlayLine(std::string_view line, tagTEXT_OVERLAY& overlay, uint32_t captureUnitCode);

class CTextOverlayConfig {
public:
    static constexpr int kCameras = 16;

    // File name "display.dat", cameras numbered 1..16, every record at the defaults of the unit.
    explicit CTextOverlayConfig(uint32_t captureUnitCode = 0);

    // Reads the file (station path); a missing or unreadable file gives every camera the defaults.
    // Each line read is kept as it stood, with the bytes after the sixteenth line.
    void Load();
    // Writes the 16 lines at once; 1 when written, 0 when not (the old file is then kept). A
    // camera whose record is still what its line gave goes back as that line, its line end
    // included, and the bytes after the sixteenth line follow as they came: a file nobody edited
    // is written back byte for byte.
    int Save() const;
    void SetDefault(int camera);
    void SetAllDefaults();

    void SetCaptureUnitCode(uint32_t code) { m_captureUnitCode = code; }
    uint32_t GetCaptureUnitCode() const { return m_captureUnitCode; }

    std::string m_strFileName;
    int m_nCount = kCameras;
    tagTEXT_OVERLAY m_overlay[kCameras];

private:
    // A line as the file held it, and the record it gave.
    struct ReadLine {
        bool kept = false;
        std::string text; // the line without its end
        std::string end;  // "\n", "\r\n" or nothing at the end of the file
        tagTEXT_OVERLAY record{};
    };

    uint32_t m_captureUnitCode;
    ReadLine m_read[kCameras];
    std::string m_tail; // the file after its sixteenth line
};
