// Dial-up networking as its callers know it: list the modems, keep phone-book entries, dial an
// entry with a notifier, read a connection's status, hang up, and list the connections of every
// program of the station. Results are the dial-up error numbers of DialUpTypes.h.
#pragma once

#include "platform/dialup/DialUpTypes.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace plat::dialup {

// The modems found on the candidate serial devices (DialUpSettings.h), in their order: each device
// that opens and answers "AT" with "OK". kOk (a station without modems lists none).
long ListDevices(std::vector<DeviceInfo>& out);

// Phone-book entries (an empty path: the default phone book); see PhoneBook.h.
long CreateEntry(const Entry& entry, const std::filesystem::path& book = {});
long GetEntry(std::string_view name, Entry& out, const std::filesystem::path& book = {});
long SetEntry(const Entry& entry, const std::filesystem::path& book = {});

// Starts dialling the entry on its own thread and gives its handle. kOk, or an error when the dial
// cannot start at all (no such entry, an entry without a modem, a number that is no dial string);
// then the notifier is never called. Every later step and failure goes to the notifier.
long Dial(const DialParams& params, DialNotifier notifier, ConnHandle& handle,
          const std::filesystem::path& book = {});
// The status of a connection of this program; kErrorInvalidHandle for one it does not hold.
long GetConnectStatus(ConnHandle handle, ConnectionStatus& out);
// Ends a connection: one of this program (its thread is ended and waited for), or one that another
// program of the station made (its PPP daemon is told to end). kErrorInvalidHandle when there is
// no such connection.
long HangUp(ConnHandle handle);
// The connections being made or up, of every program of the station. Records of connections whose
// program and daemon are both gone are cleared on the way.
long EnumConnections(std::vector<ActiveConnection>& out);

} // namespace plat::dialup
