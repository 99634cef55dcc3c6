// The client's own display and save options: one fixed 68-byte record kept whole in
// Data\rx6100cA.cfg of the program folder. The main window holds one; the display and save page of
// the local options holds another and copies it into the main window's on OK.
#pragma once

#include <cstddef>
#include <cstdint>

// The file's bytes, little-endian, no header.
struct tagCLIENT_CONFIG {
    int32_t nMark;           // written as 1 on every save
    int32_t nReconnectSec;   // kept at 60 or more by the options page; nothing else reads it
    uint32_t dwFlags;        // CLIENT_CONFIG_FLAG_*
    int32_t nDisplayMode;    // 1: live decoders of output type 201; 0 after every load
    int32_t bSaveNowScreen;  // received live video is also written to the now-screen store
    int32_t bSaveSearchData; // the search-recording switch of the search panel
    char szSaveDrive[4];     // drive letter of the local stores and the search cache, then NUL
    int32_t bWatermarkProof; // show the watermark proof image
    uint8_t bRenderMode;     // live view: 0 overlay (popup viewers off), non-zero RGB drawing
    uint8_t abReserved[35];
};
static_assert(sizeof(tagCLIENT_CONFIG) == 68);
static_assert(offsetof(tagCLIENT_CONFIG, nReconnectSec) == 4);
static_assert(offsetof(tagCLIENT_CONFIG, dwFlags) == 8);
static_assert(offsetof(tagCLIENT_CONFIG, nDisplayMode) == 12);
static_assert(offsetof(tagCLIENT_CONFIG, bSaveNowScreen) == 16);
static_assert(offsetof(tagCLIENT_CONFIG, bSaveSearchData) == 20);
static_assert(offsetof(tagCLIENT_CONFIG, szSaveDrive) == 24);
static_assert(offsetof(tagCLIENT_CONFIG, bWatermarkProof) == 28);
static_assert(offsetof(tagCLIENT_CONFIG, bRenderMode) == 32);
static_assert(offsetof(tagCLIENT_CONFIG, abReserved) == 33);

inline constexpr uint32_t CLIENT_CONFIG_FLAG_CONTROL_BAR = 0x1; // show the control-output status bar
inline constexpr uint32_t CLIENT_CONFIG_FLAG_SENSOR_BAR = 0x2;  // show the sensor status bar
inline constexpr int32_t kDefaultReconnectSec = 60;

class CClientConfig {
public:
    // The file below the program folder.
    static constexpr const char* kFileName = "\\Data\\rx6100cA.cfg";

    CClientConfig(); // the record zeroed
    CClientConfig(const CClientConfig& other) = default;
    CClientConfig& operator=(const CClientConfig& other) = default; // the whole record
    virtual ~CClientConfig();

    // Reads the file when it is exactly 68 bytes long and sets the display mode to 0: true. Any
    // other file (missing, unreadable, another length) gives the defaults, which are saved: the
    // result of that save. A stored drive that is not a letter is replaced by the default drive.
    bool Load();
    // The reading half of Load: true when the file held exactly one record, which is taken as
    // Load takes it; otherwise false with the record unchanged and nothing written.
    bool Read();
    // Sets the mark to 1 and replaces the file whole (a failed write leaves the old file); false
    // when it cannot be written.
    bool Save();
    // The defaults of a new station: mark 1, 60 s, no status bars, every switch off, the drive
    // holding the program folder.
    void SetDefaults();

    // Each sets or clears its own status-bar bit, keeps the other and clears every other bit.
    void ShowControlStatusBar(int on);
    void ShowSensorStatusBar(int on);
    int GetControlStatusBar() const {
        return static_cast<int>(m_rec.dwFlags & CLIENT_CONFIG_FLAG_CONTROL_BAR);
    }
    int GetSensorStatusBar() const { return static_cast<int>(m_rec.dwFlags & CLIENT_CONFIG_FLAG_SENSOR_BAR); }

    int32_t GetReconnectSec() const { return m_rec.nReconnectSec; }
    void SetReconnectSec(int32_t seconds) { m_rec.nReconnectSec = seconds; }
    int32_t GetDisplayMode() const { return m_rec.nDisplayMode; }
    void SetDisplayMode(int32_t mode) { m_rec.nDisplayMode = mode; }
    int32_t GetSaveNowScreen() const { return m_rec.bSaveNowScreen; }
    void SetSaveNowScreen(int32_t on) { m_rec.bSaveNowScreen = on; }
    int32_t GetSaveSearchData() const { return m_rec.bSaveSearchData; }
    void SetSaveSearchData(int32_t on) { m_rec.bSaveSearchData = on; }
    char GetSaveDrive() const { return m_rec.szSaveDrive[0]; }
    // Takes a drive letter (either case) and answers true; anything else leaves the drive as it was.
    bool SetSaveDrive(char letter);
    int32_t GetWatermarkProof() const { return m_rec.bWatermarkProof; }
    void SetWatermarkProof(int32_t on) { m_rec.bWatermarkProof = on; }
    uint8_t GetRenderMode() const { return m_rec.bRenderMode; }
    void SetRenderMode(uint8_t mode) { m_rec.bRenderMode = mode; }

    const tagCLIENT_CONFIG& GetRecord() const { return m_rec; }

private:
    tagCLIENT_CONFIG m_rec;
};
