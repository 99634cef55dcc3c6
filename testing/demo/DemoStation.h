// The demo station: a station root of its own (never the user's) that the client comes up in
// without questions: the fake site's ports in the port table, the default variant, the terms
// accepted, and the fake site's recorded video and files beside it.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace demo {

// What the station holds of the fake site.
struct DemoSiteFolders {
    std::filesystem::path record; // the recorded store, made afresh at every start
    std::filesystem::path files;  // setup, log and data files the site serves
};

// Makes root the station root of this process and of the programs it starts (DIZUDE_HOME), the
// folder created when missing. false with a message when it cannot be made.
bool UseStationRoot(const std::filesystem::path& root, std::string& error);

// The folders of the fake site inside the station root, created (the recorded store emptied).
bool PrepareSiteFolders(DemoSiteFolders& folders, std::string& error);

// The setup files the fake site hands a client that connects: a whole site's set (the site setup
// fixture) with the given cameras present and in use (named "Camera n"), the site information
// naming the demo site, and among its users the limited one (sitesetup::LimitedUserAround) valid
// around the site's today (year, month, day). false with a message when one cannot be written.
bool PrepareSiteSetupFiles(const DemoSiteFolders& folders, uint16_t cameras,
                           const std::array<int, 3>& siteToday, std::string& error);

// The site information file of the fake site's recorded data, as a recorder keeps it beside its
// store: the site's identity, its ID and name, and the zone its frame times were written in (GMT,
// as the fake site records). A backup of the site carries it, so the station's source dialog
// names the set. false with a message when it cannot be written.
bool PrepareSiteInformation(const DemoSiteFolders& folders, const GUID& site, std::string& error);

// Writes what lets the client come up in the station without asking anything, with the fake site's
// ports in the port table, free ports there for the backup server, the emergency port and the alarm
// push port the monitors listen on, and a free command port for the client. false with a message when the
// settings store or the data folder cannot be written.
bool PrepareClientSettings(uint16_t controlPort, uint16_t videoPort, std::string& error);

// Sets the client's connection type to the LAN and puts the fake site in its LAN address book (a group "Demo"
// holding the site, the list marked converted so the older lists never replace it) and marks it in
// autolink.dat to be connected when the client starts. The site logs in with the numeric password given.
// false with a message when a file cannot be written.
bool PrepareAddressBook(uint16_t sitePassword, std::string& error);

// Leaves the site's camera selection (CameraList.dat in the client's folder of the site) at the
// cameras given, so that the connection at start brings them into the current-screen mosaic and
// the client shows them live at once. false with a message when the file cannot be written.
bool PrepareCameraSelection(uint16_t cameras, std::string& error);

// Gives the station's backup server the password when the station has none (a password already
// set stays), so the backups the demo site runs for the client log in there, and keeps the server
// on this computer (its BindAddress 127.0.0.1, unless one is set). The client puts the password it
// reads from the same file into its backup requests; the demo site logs in with it. false with a
// message when the file or the settings store cannot be written.
bool PrepareBackupServer(const std::string& password, std::string& error);

// Sets the client's live view to draw its pictures itself, in the popup viewers beside the main
// window, instead of in the main window's overlay (the display options' render mode), keeping the
// client's other display and save options. false with a message when the file cannot be written.
bool PreparePopupViewers(std::string& error);

// The demo site as the address book names it.
inline constexpr const char* kDemoSiteId = "DEMO01";
inline constexpr const char* kDemoSiteName = "Demo recorder";
inline constexpr uint16_t kDemoSitePassword = 4321;
// How long a program the demo asks to end (SIGTERM) may take before it is killed: a client saving
// its state on a loaded two-core machine, or built with sanitizers, may need several seconds.
inline constexpr uint32_t kProgramEndMs = 20000;

// Where the settings live.
inline constexpr const char* kPortKey = "SOFTWARE\\ZER4\\PORT";
inline constexpr const char* kControlPortValue = "Main_Control_Port";
inline constexpr const char* kVideoPortValue = "Main_Video_Port";
inline constexpr const char* kFlagsKey = "software\\zer4";
inline constexpr const char* kOemTypeValue = "COemType";
// The terms-acceptance count: "0" once the terms are accepted for good.
inline constexpr const char* kAgreementFile = "Data\\LAgreement.ini";

} // namespace demo
