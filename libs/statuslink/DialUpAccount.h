// The account the status link dials a site or a station with, kept in the settings store (readable
// by its owner only) under HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink: "DialUpUser" and
// "DialUpPassword", "Guest" and "9157" when missing or empty, the account every site's dial-up
// server knows. The password is never written to a trace or shown.
#pragma once

#include "platform/dialup/DialUpSettings.h"

#include <string>
#include <string_view>

namespace osprane {

// The account is the station's: platform/dialup/DialUpSettings.h reads it.
inline constexpr std::string_view kDialUpUserValue = plat::dialup::kDialUpUserValue;
inline constexpr std::string_view kDialUpPasswordValue = plat::dialup::kDialUpPasswordValue;
// The address of a site or a station at the far end of a dial-up link when the link does not
// tell it.
inline constexpr const char* kDialUpFarEndAddress = "192.168.55.1";

std::string DialUpUser();
std::string DialUpPassword();

} // namespace osprane
