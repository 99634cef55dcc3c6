// What the status link keeps in the settings store beyond the port table, under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink:
// - "BindAddress" (string): the address the site's status server listens on; "0.0.0.0" (all
//   addresses) when missing or empty.
// - "AllowedStations" (string): the station addresses the site's status server serves, separated
//   by blanks, commas or semicolons; empty or missing serves every station. The protocol has no
//   login, so this list is what keeps unknown peers from the memos and the system log.
// - "DefaultMailUser", "DefaultMailPassword" (strings): the mail account that new mail settings
//   start with; "Guest" and "9157" when missing.
// - "MailRequireTls" (DWORD): 1 or missing: a mail goes out only over TLS (STARTTLS) with a server
//   certificate that verifies against the trusted authorities and names the server, so the account
//   and the report never cross the network readable; 0 only for a server that cannot do that.
// - "MailCaFile" (string): a PEM file of authorities trusted beside the system's, for a mail server
//   whose certificate a private authority signed; empty or missing: the system's alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osprane {

inline constexpr std::string_view kLinkSettingsKey = "SOFTWARE\\ZER4\\StatusLink";
inline constexpr std::string_view kBindAddressValue = "BindAddress";
inline constexpr std::string_view kAllowedStationsValue = "AllowedStations";
inline constexpr std::string_view kDefaultMailUserValue = "DefaultMailUser";
inline constexpr std::string_view kDefaultMailPasswordValue = "DefaultMailPassword";
inline constexpr std::string_view kMailRequireTlsValue = "MailRequireTls";
inline constexpr std::string_view kMailCaFileValue = "MailCaFile";
inline constexpr std::string_view kAllAddresses = "0.0.0.0";

// A string value under the status link's key; def when it is missing or empty.
std::string ReadLinkString(std::string_view name, std::string_view def);
// A list value under the status link's key: its words between blanks, commas or semicolons.
std::vector<std::string> ReadLinkList(std::string_view name);
// Whether the address is on the list; an empty list admits every address.
bool ListAdmits(const std::vector<std::string>& list, std::string_view address);

std::string ServerBindAddress();
std::vector<std::string> AllowedStations();
// Whether the status server serves a station at this address (also true for an empty list).
bool IsStationAllowed(std::string_view address);
std::string DefaultMailUser();
std::string DefaultMailPassword();
bool MailRequiresTls();
std::string MailCaFile();

// Whether the text is a numeric IPv4 or IPv6 address (not a host name or a telephone number).
bool IsNumericAddress(const std::string& text);

} // namespace osprane
