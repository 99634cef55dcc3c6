// How long a caller of the site session waits for the site. One table holds every wait, so the
// whole client keeps to the same bounds and tests can shorten them instead of waiting them out.
#pragma once

#include <cstddef>
#include <cstdint>

enum class SessionWait : int {
    Login,          // login answer 201 or a refusal
    StillFrame,     // still frame
    RemoteBackup,   // result of a remote backup request
    SiteTime,       // result of setting the site's time
    Capabilities,   // site capabilities
    TextOverlay,    // text-overlay queries
    TextOverlayOld, // text-overlay queries to sites before "4.120 Patch6"
    QtxIdOld,       // QTX ID from sites before "4.120 Patch6"
    QtxId,          // QTX ID from later sites, which may take long; bounded all the same
    CameraMode,     // camera mode queries and changes
    Query1910,      // the 1910 query
    SetupFile,      // setup files, PTZ table (Ptzspec.dat) and logs
    CameraLevels,   // camera speed levels
    SendDone,       // a request that waits until its frame has been written to the socket
    SendSlot,       // room in a link's outgoing slot for the next frame
    IndexRequest,   // a recorded-index request of playback (header, records, frame, day map)
    Count
};

struct SessionWaitEntry {
    SessionWait wait;
    uint32_t ms;
    const char* name;
};

// The bounds, in milliseconds.
inline constexpr SessionWaitEntry kSessionWaits[] = {
    {SessionWait::Login, 10000, "login"},
    {SessionWait::StillFrame, 10000, "still frame"},
    {SessionWait::RemoteBackup, 10000, "remote backup"},
    {SessionWait::SiteTime, 10000, "site time"},
    {SessionWait::Capabilities, 10000, "capabilities"},
    {SessionWait::TextOverlay, 10000, "text overlay"},
    {SessionWait::TextOverlayOld, 5000, "text overlay, older sites"},
    {SessionWait::QtxIdOld, 10000, "QTX ID, older sites"},
    {SessionWait::QtxId, 60000, "QTX ID"},
    {SessionWait::CameraMode, 3000, "camera mode"},
    {SessionWait::Query1910, 3000, "1910 query"},
    {SessionWait::SetupFile, 30000, "setup file"},
    {SessionWait::CameraLevels, 3000, "camera levels"},
    {SessionWait::SendDone, 10000, "frame written"},
    {SessionWait::SendSlot, 10000, "outgoing slot free"},
    {SessionWait::IndexRequest, 30000, "recorded-index request"},
};
static_assert(sizeof(kSessionWaits) / sizeof(kSessionWaits[0]) == size_t(SessionWait::Count),
              "one bound per wait");

// The bound in force for a wait.
uint32_t GetSessionWait(SessionWait wait);
// For tests: every wait becomes ms (0 restores the table above).
void SetSessionWaitsForTests(uint32_t ms);
// For tests: one wait becomes ms.
void SetSessionWaitForTests(SessionWait wait, uint32_t ms);

// How long a link may stall inside a frame before it counts as broken: the 32-bit value
// Frame_Stall_Timeout (milliseconds) under HKLM SOFTWARE\ZER4\SESSION; missing or 0 gives
// kFrameStallDefaultMs. Read at each connect.
inline constexpr uint32_t kFrameStallDefaultMs = 30000;
inline constexpr const char* kFrameStallKey = "SOFTWARE\\ZER4\\SESSION";
inline constexpr const char* kFrameStallValue = "Frame_Stall_Timeout";
uint32_t GetFrameStallLimit();
