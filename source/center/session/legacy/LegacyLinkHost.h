// What the older sites' command links tell their owner (the main window, when one opens a link):
// the events of the line, the site's answers and the pictures that arrived. Each call comes on the
// thread that runs the link; an owner with windows carries it to its own thread by posting. Every
// answer has a default that does nothing, so an owner takes only what it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The values of the link event (WM_COMM_EVENT's lparam).
inline constexpr int kCommEventTransfer = 1; // modem: the site starts a file; LAN: ten accept time-outs
inline constexpr int kCommEventAlarm = 2;    // an alarm event
inline constexpr int kCommEventClosed = 3;   // carrier lost / link found closed
inline constexpr int kCommEventIncoming = 4; // an incoming call was connected

class CLegacyLinkHost {
public:
    virtual ~CLegacyLinkHost() = default;

    virtual void OnCommEvent(int /*event*/) {}
    // The command connection is gone (a write failed, or the site closed it with no site open).
    virtual void OnSiteSocketClosed() {}
    // A current-screen picture was stored: slot * 100 + site slot, as the window message carries it.
    virtual void OnScreenPicture(int /*slotAndSite*/) {}
    // Whether the multi-site control shows the site, so the next screen is asked for at once.
    virtual bool IsMultiSiteActive() { return false; }
    // The inputs' byte (bit n: input n on) and a camera's four PTZ flags.
    virtual void PostOutputState(uint8_t /*bits*/) {}
    virtual void SetAuxOutputState(int /*camera*/, const std::string& /*flags*/) {}
    virtual void SetSiteVersion(int /*version*/) {}
    // A camera's "no capture" text for its popup viewer.
    virtual void ShowNoCapture(int /*camera*/, const std::string& /*text*/) {}
    // Plays a sound file without waiting for it.
    virtual void PlaySound(const std::filesystem::path& /*file*/) {}
    // The site closes the link ("CENTER-DIS"): the owner tells the operator and closes the site.
    virtual void OnSiteDisconnect() {}
    // The modem link's file window: something arrived while it is set.
    virtual void OnFileData() {}
    // Progress of a file coming over the modem line: (size, bytes so far); (0, 0) at the end.
    virtual void SetProgress(int64_t /*size*/, int64_t /*done*/) {}
};
