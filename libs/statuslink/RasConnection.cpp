/*
 * Wraps the dial-up library's calls for one dial at a time and decides whose link is whose. Each
 * object takes a number when it is made and gives it up when it is destroyed; Dial passes that
 * number along with the link, and HangUp and IsHeldByOther later compare it with the numbers still
 * in use. Progress is read by polling GetConnectStatus, while errors arrive through RasDialNotify
 * in two values shared by the process, which the caller clears before a dial and checks while it
 * waits.
 */
#include "libs/statuslink/RasConnection.h"

#include "platform/base/FileLookup.h"
#include "platform/dialup/DialUp.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>

namespace dialup = plat::dialup;

namespace {

// Zero stands for no error yet; RasDialNotify stores an error only while it finds that value here.
std::atomic<uint32_t> g_dialError{0};
std::atomic<uint32_t> g_dialExtendedError{0};

// The users of dial-up in this program that still exist.
struct Holders {
    std::mutex lock;
    std::set<uint64_t> live;
    // The number given out last. The first one is 1 and numbers are not reused, so a link left by
    // a destroyed object is not mistaken for one of a newer object.
    uint64_t last = 0;
};

// Allocated once and not deleted, so an object destroyed late in the program's exit still finds
// the set and its lock.
Holders& TheHolders() {
    static Holders* holders = new Holders; // lives to the end of the process
    return *holders;
}

uint64_t NewHolder() {
    Holders& holders = TheHolders();
    std::lock_guard guard(holders.lock);
    holders.live.insert(++holders.last);
    return holders.last;
}

bool IsLiveHolder(uint64_t holder) {
    Holders& holders = TheHolders();
    std::lock_guard guard(holders.lock);
    return holders.live.count(holder) > 0;
}

struct StateText {
    uint32_t state;
    const char* text;
};

// Looked up by value, not by position: the numbers jump from 23 to 0x1000, so a state cannot serve
// as an index.
constexpr std::array kStateTexts{
    StateText{0, "Opening the port..."},
    StateText{1, "Port has been opened successfully"},
    StateText{2, "Connecting to the device..."},
    StateText{3, "The device has connected successfully."},
    StateText{4, "All devices in the device chain have successfully connected."},
    StateText{5, "Verifying the user name and password..."},
    StateText{6, "An authentication event has occurred."},
    StateText{7, "Requested another validation attempt with a new user."},
    StateText{8, "Server has requested a callback number."},
    StateText{9, "The client has requested to change the password"},
    StateText{10, "Registering your computer on the network..."},
    StateText{11, "The link-speed calculation phase is starting..."},
    StateText{12, "An authentication request is being acknowledged."},
    StateText{13, "Reauthentication (after callback) is starting. "},
    StateText{14, "The client has successfully completed authentication."},
    StateText{15, "The line is about to disconnect for callback."},
    StateText{16, "Delaying to give the modem time to reset for callback."},
    StateText{17, "Waiting for an incoming call from server."},
    StateText{18, "Projection result information is available."},
    StateText{19, "User authentication is being initiated or retried."},
    StateText{20, "Client has been called back and is about to resume authentication."},
    StateText{21, "Logging on to the network..."},
    StateText{22, "Subentry has been connected"},
    StateText{23, "Subentry has been disconnected"},
    StateText{0x1000, "Terminal state supported by RASPHONE.EXE."},
    StateText{0x1001, "Retry authentication state supported by RASPHONE.EXE."},
    StateText{0x1002, "Callback state supported by RASPHONE.EXE."},
    StateText{0x1003, "Change password state supported by RASPHONE.EXE."},
    StateText{dialup::kStateConnected, "Connect to remote server successfully!\nPlease wait..."},
    StateText{dialup::kStateDisconnected, "Disconnected"},
};

struct ErrorText {
    uint32_t code;
    const char* text;
};

// Our texts for the errors dial-up reports.
constexpr std::array kErrorTexts{
    ErrorText{dialup::kErrorInvalidHandle, "The connection handle is invalid."},
    ErrorText{dialup::kErrorInvalidParameter,
              "A parameter is incorrect (is the phone number a dial string?)."},
    ErrorText{dialup::kErrorAlreadyExists, "The phone-book entry already exists."},
    ErrorText{dialup::kErrorCannotOpenPhoneBook, "Cannot open the phone book."},
    ErrorText{dialup::kErrorCannotWritePhoneBook, "Cannot write the phone book."},
    ErrorText{dialup::kErrorCannotListDevices, "Cannot list the dial-up devices."},
    ErrorText{dialup::kErrorRemoteDisconnection, "The connection was closed by the remote computer."},
    ErrorText{dialup::kErrorUserDisconnection, "The connection was closed by the user."},
    ErrorText{dialup::kErrorPortNotAvailable, "The modem is already in use or is not configured properly."},
    ErrorText{dialup::kErrorDeviceDoesNotExist, "The modem of the entry does not exist."},
    ErrorText{dialup::kErrorLineBusy, "The line is busy."},
    ErrorText{dialup::kErrorNoAnswer, "The remote computer did not answer."},
    ErrorText{dialup::kErrorNoCarrier, "No carrier was detected."},
    ErrorText{dialup::kErrorNoDialTone, "There is no dial tone."},
    ErrorText{dialup::kErrorAuthenticationFailure,
              "Access was denied: the user name or password is not valid."},
    ErrorText{dialup::kErrorHardwareFailure, "The modem did not respond or reported a failure."},
    ErrorText{dialup::kErrorPppTimeout, "The remote computer did not respond in time (PPP)."},
    ErrorText{dialup::kErrorPppNotStarted, "The PPP connection could not be started."},
    ErrorText{dialup::kErrorCannotFindEntry, "The phone-book entry cannot be found."},
};

} // namespace

// The failure text is set first and replaced only when the table has the code. The extended code
// is added in both cases: a code without a text and extended code 3 give "Fail to get error string
// Extended Error Code: 3" and kErrorInvalidParameter. Code 0 returns before that step, so its text
// never carries an extended code.
long CRasConnection::GetErrorText(uint32_t code, uint32_t extendedCode, std::string& text) {
    text = "Fail to get error string";
    if (code == 0)
        return 756;
    long result = dialup::kErrorInvalidParameter;
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) {
            text = entry.text;
            result = 0;
        }
    }
    if (extendedCode != 0)
        text += " Extended Error Code: " + std::to_string(extendedCode);
    return result;
}

void RasDialNotify(uint32_t /*connection*/, uint32_t /*message*/, uint32_t /*state*/, uint32_t error,
                   uint32_t extendedError) {
    if (error == 0)
        return;
    uint32_t none = 0;
    // The exchange succeeds only while the value is still 0, so the first error stays: after
    // errors 5 and then 7, the value is 5, and the extended code of 7 is dropped with it.
    if (g_dialError.compare_exchange_strong(none, error))
        g_dialExtendedError.store(extendedError);
}

uint32_t CRasConnection::DialError() {
    return g_dialError.load();
}

uint32_t CRasConnection::DialExtendedError() {
    return g_dialExtendedError.load();
}

void CRasConnection::ClearDialError() {
    g_dialError.store(0);
    g_dialExtendedError.store(0);
}

CRasConnection::CRasConnection() : m_holder(NewHolder()) {}

// Gives up the number but does not hang up. A link this object dialled then counts as left over,
// and another object in the program may hang it up by its entry name.
CRasConnection::~CRasConnection() {
    Holders& holders = TheHolders();
    std::lock_guard guard(holders.lock);
    holders.live.erase(m_holder);
}

int CRasConnection::CountModems() {
    std::vector<dialup::DeviceInfo> devices;
    // A failed listing gives -1 so that the caller can tell it from a computer with no modem,
    // which gives 0.
    if (dialup::ListDevices(devices) != dialup::kOk)
        return -1;
    int count = 0;
    for (const dialup::DeviceInfo& device : devices)
        count += plat::EqualsNoCase(device.type, "MODEM") ? 1 : 0;
    return count;
}

// Names are added to the vector without clearing it. A listing that works but holds no modem still
// returns 1, so the caller has to check for an empty vector as well.
int CRasConnection::ListModems(std::vector<std::string>& names) {
    std::vector<dialup::DeviceInfo> devices;
    if (dialup::ListDevices(devices) != dialup::kOk)
        return 0;
    for (const dialup::DeviceInfo& device : devices)
        if (plat::EqualsNoCase(device.type, "MODEM"))
            names.push_back(device.name);
    return 1;
}

long CRasConnection::CreateEntry(const std::string& entryName, const std::string& deviceType,
                                 const std::string& deviceName, uint32_t netProtocols,
                                 uint32_t framingProtocol, const std::string& phoneNumber,
                                 const std::string& phoneBook) {
    dialup::Entry existing;
    // This check comes before the one for the device, so an existing entry is reported as such
    // even when deviceName is empty.
    if (dialup::GetEntry(entryName, existing, phoneBook) == dialup::kOk)
        return dialup::kErrorAlreadyExists;
    if (deviceName.empty())
        return dialup::kErrorInvalidParameter;
    dialup::Entry entry;
    entry.name = entryName;
    entry.deviceType = deviceType;
    entry.deviceName = deviceName;
    entry.localPhoneNumber = phoneNumber;
    entry.netProtocols = netProtocols;
    entry.framingProtocol = framingProtocol;
    return dialup::CreateEntry(entry, phoneBook);
}

long CRasConnection::GetEntryProperties(const std::string& entryName, dialup::Entry& out,
                                        const std::string& phoneBook) {
    return dialup::GetEntry(entryName, out, phoneBook);
}

long CRasConnection::SetEntryOption(const std::string& entryName, uint32_t options, int set,
                                    const std::string& phoneBook) {
    dialup::Entry entry;
    const long read = dialup::GetEntry(entryName, entry, phoneBook);
    if (read != dialup::kOk)
        return read;
    // The entry is read, changed and written back whole, so its other fields and option bits stay.
    // With options 0x5 and the bit 0x4, setting leaves 0x5 and clearing leaves 0x1.
    entry.options = set ? (entry.options | options) : (entry.options & ~options);
    return dialup::SetEntry(entry, phoneBook);
}

long CRasConnection::Dial(const std::string& entryName, const std::string& phoneNumber,
                          const std::string& user, const std::string& password, const std::string& domain,
                          const std::string& phoneBook) {
    // Forgets the previous handle without hanging it up, so a caller that still has a link must
    // call HangUp first.
    m_hConnection = 0;
    m_status = {};
    dialup::DialParams params;
    params.entryName = entryName;
    params.phoneNumber = phoneNumber;
    params.userName = user;
    params.password = password;
    params.domain = domain;
    // Marks the link with this object's number; HeldByOther relies on it to tell the program's
    // users apart.
    params.holder = m_holder;
    // Captures nothing, so a report that comes on the dial's thread does not depend on this object
    // still existing.
    const auto notifier = [](uint32_t state, uint32_t error, uint32_t extendedError) {
        RasDialNotify(0, 0, state, error, extendedError);
    };
    const long result = dialup::Dial(params, notifier, m_hConnection, phoneBook);
    std::fill(params.password.begin(), params.password.end(), '\0');
    return result;
}

// Returns true for the two final states, connected and disconnected, so the caller needs connected
// to tell them apart. That value is only ever set to 1 here, never to 0, so the caller must start
// it at 0.
bool CRasConnection::TextOfState(uint32_t state, std::string& text, int& connected) {
    for (const StateText& entry : kStateTexts) {
        if (entry.state != state)
            continue;
        text = entry.text;
        if (state == dialup::kStateConnected)
            connected = 1;
        return state == dialup::kStateConnected || state == dialup::kStateDisconnected;
    }
    return false; // an unknown state leaves the text as it is
}

int CRasConnection::GetConnectStatus(std::string& text, int& connected) {
    // When the status cannot be read, text and connected keep their values and the result is 0,
    // the same as for a dial still in progress; WasStatusRead tells the two apart.
    m_bStatusRead = dialup::GetConnectStatus(m_hConnection, m_status) == dialup::kOk;
    if (!m_bStatusRead)
        return 0;
    return TextOfState(m_status.state, text, connected) ? 1 : 0;
}

// The search runs to the end, so the last match in the list wins. Without a match, out is left as
// it was.
bool CRasConnection::FindActive(const std::string& entryName, dialup::ActiveConnection& out) {
    std::vector<dialup::ActiveConnection> active;
    if (dialup::EnumConnections(active) != dialup::kOk)
        return false;
    bool found = false;
    for (const dialup::ActiveConnection& connection : active) {
        if (plat::EqualsNoCase(connection.entryName, entryName)) {
            out = connection;
            found = true;
        }
    }
    return found;
}

// Decides in three steps: this object's current handle is its own; a link dialled by this process
// is another's only if its number differs and is still live; for a link of another process, the
// library's holderAlive decides. So if object 1 dialled and was destroyed, object 2 gets false and
// may hang up the link.
bool CRasConnection::HeldByOther(const dialup::ActiveConnection& connection) const {
    if (connection.handle == m_hConnection)
        return false;
    if (connection.holderPid == static_cast<int>(::getpid()))
        return connection.holder != m_holder && IsLiveHolder(connection.holder);
    return connection.holderAlive;
}

int CRasConnection::FindConnection(const std::string& entryName, dialup::ConnHandle& handle) {
    dialup::ActiveConnection connection;
    if (!FindActive(entryName, connection))
        return 0;
    handle = connection.handle;
    return 1;
}

bool CRasConnection::IsHeldByOther(const std::string& entryName) {
    dialup::ActiveConnection connection;
    return FindActive(entryName, connection) && HeldByOther(connection);
}

// With a handle of its own, the object hangs up that link and ignores entryName. Without one, it
// looks for a link of the entry and leaves it alone if another live user holds it.
int CRasConnection::HangUp(const std::string& entryName) {
    if (m_hConnection != 0) {
        const long result = dialup::HangUp(m_hConnection);
        // Cleared even when the hang-up failed. A second call then finds the link by its entry
        // name, sees this object's own number on it and tries again.
        m_hConnection = 0;
        return result == dialup::kOk ? 1 : 0;
    }
    dialup::ActiveConnection connection;
    if (!FindActive(entryName, connection) || HeldByOther(connection))
        return 0;
    return dialup::HangUp(connection.handle) == dialup::kOk ? 1 : 0;
}

std::string CRasConnection::GetFarEndAddress() {
    // Asks only about this object's own dial, so a link of the same entry dialled elsewhere gives
    // an empty address. The call refreshes m_status but leaves m_bStatusRead alone.
    if (m_hConnection == 0 || dialup::GetConnectStatus(m_hConnection, m_status) != dialup::kOk ||
        m_status.state != dialup::kStateConnected)
        return {};
    return m_status.peerAddress;
}
