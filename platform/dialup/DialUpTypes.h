// Dial-up networking on this station: the words the callers speak. A connection runs through the
// states that dial-up networking has always reported (numbered as the callers know them), and a
// failure carries one of the dial-up error numbers below. A connection is named by a handle that
// stays unique across the programs of the station.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat::dialup {

// Connection states.
inline constexpr uint32_t kStateOpenPort = 0;
inline constexpr uint32_t kStatePortOpened = 1;
inline constexpr uint32_t kStateConnectDevice = 2;
inline constexpr uint32_t kStateDeviceConnected = 3;
inline constexpr uint32_t kStateAllDevicesConnected = 4;
inline constexpr uint32_t kStateAuthenticate = 5;
inline constexpr uint32_t kStateAuthenticated = 14;
inline constexpr uint32_t kStateConnected = 0x2000;
inline constexpr uint32_t kStateDisconnected = 0x2001;

// Results and dial errors.
inline constexpr long kOk = 0;
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorInvalidParameter = 87; // e.g. a telephone number that is not one
inline constexpr long kErrorAlreadyExists = 183;   // CreateEntry: the entry is there already
inline constexpr long kErrorCannotOpenPhoneBook = 621;
inline constexpr long kErrorCannotWritePhoneBook = 622;
inline constexpr long kErrorCannotListDevices = 603;
inline constexpr long kErrorRemoteDisconnection = 629; // the line dropped during the set-up
inline constexpr long kErrorUserDisconnection = 631;   // hung up by a user of the connection
inline constexpr long kErrorPortNotAvailable = 633;    // the modem is in use
inline constexpr long kErrorDeviceDoesNotExist = 657;  // the entry's modem cannot be opened
inline constexpr long kErrorLineBusy = 676;
inline constexpr long kErrorNoAnswer = 678;
inline constexpr long kErrorNoCarrier = 679;
inline constexpr long kErrorNoDialTone = 680;
inline constexpr long kErrorAuthenticationFailure = 691;
inline constexpr long kErrorHardwareFailure = 692; // the modem does not answer or reports ERROR
inline constexpr long kErrorPppTimeout = 718;      // the link did not come up in time
inline constexpr long kErrorPppNotStarted = 720;   // the PPP daemon could not run or gave up
inline constexpr long kErrorCannotFindEntry = 755;

// Device types.
inline constexpr const char* kDeviceTypeModem = "modem";

// Protocols of an entry, as numbered by its callers.
inline constexpr uint32_t kNetProtocolIp = 4;
inline constexpr uint32_t kFramingPpp = 1;

// Entry options.
inline constexpr uint32_t kOptionIpHeaderCompression = 0x8;
inline constexpr uint32_t kOptionRemoteDefaultGateway = 0x10;
inline constexpr uint32_t kOptionSoftwareCompression = 0x200;
inline constexpr uint32_t kOptionRequireEncryptedPassword = 0x400;
inline constexpr uint32_t kOptionRequireMsEncryptedPassword = 0x800;
inline constexpr uint32_t kOptionUseLogonCredentials = 0x4000;

// A device dial-up can use; a modem is named by its serial device ("/dev/ttyUSB0").
struct DeviceInfo {
    std::string type;
    std::string name;
};

// One phone-book entry.
struct Entry {
    std::string name;
    std::string deviceType;
    std::string deviceName;
    std::string localPhoneNumber;
    uint32_t netProtocols = 0;
    uint32_t framingProtocol = 0;
    uint32_t options = 0;
};

// A connection's handle: the program's process id in the high half, a number in the low half.
using ConnHandle = uint64_t;

// What a dial reports while it runs: the state reached, or an error (non-zero) in the state where
// it happened. Called on the dial's own thread.
using DialNotifier = std::function<void(uint32_t state, uint32_t error, uint32_t extendedError)>;

struct DialParams {
    std::string entryName;
    std::string phoneNumber; // empty: the entry's number
    std::string userName;
    std::string password;
    std::string domain;
    // Who dials (any number that names the caller within its program); a connection is held by its
    // dialler, and others leave it alone.
    uint64_t holder = 0;
};

struct ConnectionStatus {
    uint32_t state = kStateOpenPort;
    long error = kOk;
    std::string deviceType;
    std::string deviceName;
    std::string peerAddress; // the far end's address once the link is up
};

// A connection that is being made or is up, in this program or another of the station.
struct ActiveConnection {
    ConnHandle handle = 0;
    std::string entryName;
    std::string deviceName;
    int holderPid = 0;       // the program that dialled
    uint64_t holder = 0;     // who in that program
    bool holderAlive = true; // false: the program that dialled has ended, the link is left over
};

} // namespace plat::dialup
