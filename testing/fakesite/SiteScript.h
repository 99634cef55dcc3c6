// What the fake site answers and how it misbehaves: the login answer, the state its replies
// report, what it does with each request code, and the faults it can put on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fakesite {

class RecordedStore;

// A frame as the fake site received it.
struct ReceivedFrame {
    int32_t code = 0;
    std::string text;            // the text part, as sent (a counted NUL included)
    std::vector<uint8_t> binary; // the binary part
    bool video = false;          // arrived on the video link
};

// Faults on the frames the site sends. Stall and Drip last until cleared; the others hit the
// next frame sent on the link and end it.
enum class Fault {
    None,
    CloseMidFrame,  // header and half the body, then the connection closes
    Stall,          // the site keeps the connection and sends nothing more
    StallMidFrame,  // header and half the body (half its length, rounded down; half the header
                    // when there is no body), then nothing more on that link, which stays open
    Drip,           // every byte goes out in a write of its own
    NegativeLength, // a header whose text length is -1
    HugeLength,     // a header that promises a body far above any real one, then nothing
};

// The password the site accepts unless a test gives another.
inline constexpr const char* kSitePassword = "pw";

struct LoginScript {
    enum class Mode {
        Accept,    // 201 with the keys below, when the password is right; else refusalCode
        Refuse,    // refusalCode (206, 207 or 208)
        Silent,    // no answer at all
        CloseLink, // the control link closes instead of answering
    };
    Mode mode = Mode::Accept;
    int32_t refusalCode = 206;
    std::string password = kSitePassword; // "Passwd" of the request must equal it
    int32_t overc = 0;                    // site full
    int32_t setup = 0;                    // site in setup
    int32_t noModem = 0;
    std::string siteVersion = "4.120 Patch6";
    std::optional<int32_t> siteModel = 1016;
    std::optional<int32_t> isOverlay = 1;
    std::array<uint8_t, 16> suid{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::optional<std::array<uint8_t, 16>> timeZone; // sent (and TIMEZONE 1) when present
    // Without timeZone: the block of the site's clock at the login is sent (and TIMEZONE 1), as a
    // site does; off, none is sent.
    bool clockInLogin = false;
    size_t binaryShortBy = 0; // the binary part ends this many bytes early (a broken answer)
};

// The site state that the built-in replies report.
struct SiteState {
    // 792: a fixed answer when set; else the site's clock, this machine's time (UTC, the zone the
    // site keeps its frame times in) moved by clockOffsetSeconds.
    std::optional<std::array<uint8_t, 16>> dateTime;
    int64_t clockOffsetSeconds = 0;
    bool setTimeAccepted = true;            // 794 or 795
    std::array<uint8_t, 84> capabilities{}; // 831
    std::string qtxId = "QTX-0001";         // 434
    std::string textOverlay = "TRUE";       // 1501
    std::string overlayLive = "FALSE";      // 1503
    std::array<int8_t, 16> cameraModes{};   // 1812, 1814
    int8_t value1910 = 7;                   // 1911
    int32_t backupResult = 1;               // 654 RESULT
    uint32_t outputMask = 0;                // 603

    // Live video: 100 starts it on the video link that belongs to the control link asking, 101
    // stops it, 610 changes the cameras while it runs (and is then not answered; without live
    // video 610 asks for the PTZ table, answered with 611). Sites before "4.030" send
    // first-generation frames.
    uint32_t liveFrameRate = 30; // pictures per second of each camera
    int liveWidth = 352;         // CIF
    int liveHeight = 288;
    // Each camera sends one fixed picture of its own instead of the shared moving one: its colour
    // under its mark (CameraPicture in LivePictures.h), so a test can tell the cameras' pictures
    // apart and compare them with what it expects. Read when live video starts.
    bool fixedCameraPictures = false;
    bool stillRefused = false; // 105 is answered with 106
    // Stills take the capture size that Capture.dat of the files folder names (s32 width at 4,
    // height at 8, each 16..2048) instead of liveWidth x liveHeight.
    bool stillsAtCaptureSize = false;
    // After Capture.dat or CameraSetup.ini is uploaded, this many still requests are answered 106
    // before pictures of the new size come; -1 answers them 106 until a test sets the count again.
    int stillsHeldAfterSizeUpload = 0;

    // Setup, log, text and data files are served from this folder (names looked up ignoring
    // case), and uploads are stored in it. Without a folder, every file is refused.
    std::filesystem::path filesFolder;
    std::array<int32_t, 4> cameraLevels{2, 3, 313, 0}; // 613

    // The recorded video the index requests read; without one they are answered 304.
    std::shared_ptr<const RecordedStore> store;
};

// One frame the site sends in answer.
struct SiteReply {
    int32_t code = 0;
    std::string text;
    std::vector<uint8_t> binary;
};

// What the site does with a request it receives. Before a login on the control link has been
// accepted, the site answers nothing and acts on nothing but the login (on the video link: before
// its control link's login); the request is still recorded.
enum class ReplyMode {
    Answer, // the built-in answer (or the handler set for the code)
    Drop,   // no answer
    Hold,   // the answer is kept until ReleaseHeld
};

} // namespace fakesite
