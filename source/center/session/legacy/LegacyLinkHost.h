// What the older sites' command links tell their owner (the main window, when one opens a link):
// the events of the line, the site's answers and the pictures that arrived. Each call comes on the
// thread that runs the link; an owner with windows carries it to its own thread by posting. A link
// with no owner set tells CNoLegacyLinkHost, which drops everything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The values of the link event (WM_COMM_EVENT's lparam).
inline constexpr int kCommEventTransfer = 1; // modem: the site starts a file; LAN: ten accept time-outs
inline constexpr int kCommEventAlarm = 2;    // an alarm event
inline constexpr int kCommEventClosed = 3;   // carrier lost / link found closed
inline constexpr int kCommEventIncoming = 4; // an incoming call was connected

// A current-screen picture a site's command link stored: the picture slot it went to and the
// site slot of the link. The main window's current-screen notice carries it as one word, picture
// slot x 100 + site slot; Word and FromWord are the one packing and the one unpacking of it.
struct ScreenPictureSlot {
    int picture = 0;
    int site = 0;

    constexpr uintptr_t Word() const {
        return static_cast<uintptr_t>(picture) * 100 + static_cast<uintptr_t>(site);
    }
    static constexpr ScreenPictureSlot FromWord(uintptr_t word) {
        return {static_cast<int>(word / 100), static_cast<int>(word % 100)};
    }
    bool operator==(const ScreenPictureSlot&) const = default;
};

class CLegacyLinkHost {
public:
    virtual ~CLegacyLinkHost() = default;

    virtual void OnCommEvent(int event) = 0;
    // The command connection is gone (a write failed, or the site closed it with no site open).
    virtual void OnSiteSocketClosed() = 0;
    // A current-screen picture was stored.
    virtual void OnScreenPicture(ScreenPictureSlot picture) = 0;
    // Whether the multi-site control shows the site, so the next screen is asked for at once.
    virtual bool IsMultiSiteActive() = 0;
    // The inputs' byte (bit n: input n on) and a camera's four PTZ flags.
    virtual void PostOutputState(uint8_t bits) = 0;
    virtual void SetAuxOutputState(int camera, const std::string& flags) = 0;
    virtual void SetSiteVersion(int version) = 0;
    // A camera's "no capture" text for its popup viewer.
    virtual void ShowNoCapture(int camera, const std::string& text) = 0;
    // Plays a sound file without waiting for it.
    virtual void PlaySound(const std::filesystem::path& file) = 0;
    // The site closes the link ("CENTER-DIS"): the link has told the operator (a notice); the
    // owner closes the site.
    virtual void OnSiteDisconnect() = 0;
    // The modem link's file window: something arrived while it is set.
    virtual void OnFileData() = 0;
    // Progress of a file coming over the modem line: (size, bytes so far); (0, 0) at the end.
    virtual void SetProgress(int64_t size, int64_t done) = 0;
};

// The owner of a link that has none: the link still runs its line (files arrive, answers are
// taken), and what it would tell an owner is dropped; no site is shown without one. Test owners
// start from it and take what they record.
class CNoLegacyLinkHost : public CLegacyLinkHost {
public:
    void OnCommEvent(int) override {}
    void OnSiteSocketClosed() override {}
    void OnScreenPicture(ScreenPictureSlot) override {}
    bool IsMultiSiteActive() override { return false; }
    void PostOutputState(uint8_t) override {}
    void SetAuxOutputState(int, const std::string&) override {}
    void SetSiteVersion(int) override {}
    void ShowNoCapture(int, const std::string&) override {}
    void PlaySound(const std::filesystem::path&) override {}
    void OnSiteDisconnect() override {}
    void OnFileData() override {}
    void SetProgress(int64_t, int64_t) override {}
};
