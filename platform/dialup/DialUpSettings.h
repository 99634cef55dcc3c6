// Where dial-up finds its modems, its PPP daemon and its files. Settings under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\DialUp:
// - "Modems" (string): the serial devices that may hold a modem, separated by blanks, commas or
//   semicolons; when missing or empty, every /dev/ttyACM* and /dev/ttyUSB* in name order. A device
//   counts as a modem when it answers "AT" with "OK".
// - "Ports" (string): the devices the old port names "COM1", "COM2", ... stand for, in that order,
//   separated like "Modems"; when missing or empty, the modem candidates in their order.
// - "PppdPath" (string): the PPP daemon; "/usr/sbin/pppd" when missing or empty.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dialup {

inline constexpr std::string_view kSettingsKey = "SOFTWARE\\ZER4\\DialUp";
inline constexpr std::string_view kModemsValue = "Modems";
inline constexpr std::string_view kPppdPathValue = "PppdPath";
inline constexpr std::string_view kPortsValue = "Ports";
inline constexpr std::string_view kDefaultPppdPath = "/usr/sbin/pppd";

// The station's dial-up account, the one every site's dial-up server knows unless the settings
// name another: "DialUpUser" and "DialUpPassword" under HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink
// (readable by its owner only), "Guest" and "9157" when missing or empty. The password goes only to
// the PPP daemon's private options file, never to a trace, a status text or the screen.
inline constexpr std::string_view kAccountKey = "SOFTWARE\\ZER4\\StatusLink";
inline constexpr std::string_view kDialUpUserValue = "DialUpUser";
inline constexpr std::string_view kDialUpPasswordValue = "DialUpPassword";
std::string DialUpUser();
std::string DialUpPassword();

// The serial devices to look at, in order.
std::vector<std::string> ModemCandidates();
std::string PppdPath();
// The device of port "COM<number>" (1 is the first); empty when the map has no such port.
std::string PortDevice(int number);
// The default phone book: <station root>/dialup/phonebook.pbk.
std::filesystem::path DefaultPhoneBook();
// The private folder of the connection records and the PPP daemon's files:
// <station root>/run/dialup, made with mode 0700 when missing, inside the station's run folder once
// that has passed its checks (plat::EnsureRunFolder). Empty when either is refused or cannot be made.
std::filesystem::path RunFolder();

} // namespace plat::dialup
