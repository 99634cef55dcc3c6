/*
 * Offers the dial-up calls and keeps this program's connections in a registry by number. Dial
 * checks its input, registers a DialLink and starts it; status and hang-up calls find it again
 * through the handle. Connections of other programs are known only from their records on disk, so
 * they are ended by signalling their daemon. The registry's lock covers only the map and the
 * numbering, never a wait for a link's thread.
 */
#include "platform/dialup/DialUp.h"

#include "platform/base/FileLookup.h"
#include "platform/base/Process.h"
#include "platform/dialup/DialLink.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/Modem.h"
#include "platform/dialup/PhoneBook.h"
#include "platform/dialup/PppDaemon.h"
#include "platform/dialup/SerialLine.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace plat::dialup {
namespace {

// At 50 ms a look, this allows about 60 looks before SIGKILL.
constexpr uint32_t kForeignStopMs = 3000;
constexpr int kForeignPollMs = 50;

// The connections of this program by their number.
struct Registry {
    std::mutex lock;
    // Shared ownership lets a caller go on using a link it found while another thread erases it
    // from the map.
    std::map<uint32_t, std::shared_ptr<DialLink>> links;
    uint32_t last = 0;
};

Registry& TheRegistry() {
    // Never deleted, so the end of the process does not run the links' destructors, which would
    // wait for their threads.
    static Registry* registry = new Registry; // lives to the end of the process
    return *registry;
}

std::shared_ptr<DialLink> FindLocal(ConnHandle handle) {
    // Process 1234 and number 3 make the handle 0x000004D200000003: the high half must be this
    // process, and the cast below keeps the low half.
    if (static_cast<int>(handle >> 32) != ::getpid())
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto it = registry.links.find(static_cast<uint32_t>(handle));
    return it == registry.links.end() ? nullptr : it->second;
}

bool WaitDaemonGone(const LinkRecord& record, uint32_t ms) {
    for (uint32_t waited = 0; waited < ms; waited += kForeignPollMs) {
        if (!record.DaemonAlive())
            return true;
        ::poll(nullptr, 0, kForeignPollMs);
    }
    // One last look, for a daemon that ended during the final sleep.
    return !record.DaemonAlive();
}

long HangUpForeign(ConnHandle handle) {
    for (const LinkRecord& record : LinkRecord::LoadAll()) {
        if (record.Handle() != handle)
            continue;
        // DaemonAlive also compares the start time, so no signal goes to an unrelated process that
        // now has the daemon's number. An owner still alive without a daemon may be dialling, so
        // its record stays.
        if (!record.DaemonAlive()) {
            if (!record.OwnerAlive())
                record.Remove();
            return kErrorInvalidHandle; // nothing carries a link there (yet)
        }
        ::kill(record.daemonPid, SIGTERM);
        // SIGTERM lets the daemon end by itself; SIGKILL follows only if it is still the same
        // process after the wait.
        if (!WaitDaemonGone(record, kForeignStopMs) && record.DaemonAlive())
            ::kill(record.daemonPid, SIGKILL);
        // A living owner sees its daemon end and removes the record in Run; for a dead one it is
        // done here.
        if (!record.OwnerAlive())
            record.Remove();
        return kOk;
    }
    return kErrorInvalidHandle;
}

} // namespace

long ListDevices(std::vector<DeviceInfo>& out) {
    out.clear();
    for (const std::string& device : ModemCandidates()) {
        SerialLine line;
        if (line.Open(device) && Modem::Probe(line))
            out.push_back({kDeviceTypeModem, device});
    }
    return kOk;
}

long CreateEntry(const Entry& entry, const std::filesystem::path& book) {
    return PhoneBook::CreateEntry(entry, book);
}

long GetEntry(std::string_view name, Entry& out, const std::filesystem::path& book) {
    return PhoneBook::GetEntry(name, out, book);
}

long SetEntry(const Entry& entry, const std::filesystem::path& book) {
    return PhoneBook::SetEntry(entry, book);
}

long Dial(const DialParams& params, DialNotifier notifier, ConnHandle& handle,
          const std::filesystem::path& book) {
    // Every failure leaves 0, which HangUp refuses as a handle.
    handle = 0;
    Entry entry;
    const long found = PhoneBook::GetEntry(params.entryName, entry, book);
    if (found != kOk)
        return found;
    if (entry.deviceName.empty() || !EqualsNoCase(entry.deviceType, kDeviceTypeModem))
        return kErrorDeviceDoesNotExist;
    // The same choice as in DialLink::Connect; both must stay alike, or a number other than the
    // checked one is dialled.
    const std::string& number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
    if (!Modem::IsDialString(number))
        return kErrorInvalidParameter;
    // The quoted text is not used here; this only finds out before dialling whether the daemon can
    // be given these values.
    if (!PppDaemon::Quote(params.userName) || !PppDaemon::Quote(params.password))
        return kErrorInvalidParameter;
    Registry& registry = TheRegistry();
    std::shared_ptr<DialLink> link;
    {
        std::lock_guard guard(registry.lock);
        // After 4294967295 the counter wraps to 0, which is skipped, as are numbers still
        // registered.
        do {
            ++registry.last;
        } while (registry.last == 0 || registry.links.count(registry.last));
        link = std::make_shared<DialLink>(registry.last, entry, params, std::move(notifier));
        // Registered before Start saves the record, so EnumConnections does not take a new record
        // for a leftover.
        registry.links.emplace(registry.last, link);
    }
    if (!link->Start()) {
        std::lock_guard guard(registry.lock);
        // Uses the link's own number, since another dial may have moved registry.last on.
        registry.links.erase(link->Record().number);
        return kErrorPppNotStarted;
    }
    handle = link->Record().Handle();
    return kOk;
}

long GetConnectStatus(ConnHandle handle, ConnectionStatus& out) {
    const std::shared_ptr<DialLink> link = FindLocal(handle);
    if (!link)
        return kErrorInvalidHandle;
    out = link->Status();
    return kOk;
}

long HangUp(ConnHandle handle) {
    if (const std::shared_ptr<DialLink> link = FindLocal(handle)) {
        // Called without the registry's lock, because it can wait up to 20 seconds for the thread.
        link->HangUp();
        Registry& registry = TheRegistry();
        std::lock_guard guard(registry.lock);
        registry.links.erase(static_cast<uint32_t>(handle));
        return kOk;
    }
    // A handle of this process that is not registered is refused here, so a leftover record with
    // our number is never acted on.
    if (handle == 0 || static_cast<int>(handle >> 32) == ::getpid())
        return kErrorInvalidHandle;
    return HangUpForeign(handle);
}

long EnumConnections(std::vector<ActiveConnection>& out) {
    out.clear();
    const int self = static_cast<int>(::getpid());
    for (const LinkRecord& record : LinkRecord::LoadAll()) {
        ActiveConnection connection;
        connection.handle = record.Handle();
        connection.entryName = record.entryName;
        connection.deviceName = record.deviceName;
        connection.holderPid = record.ownerPid;
        connection.holder = record.holder;
        if (record.ownerPid == self) {
            const std::shared_ptr<DialLink> link = FindLocal(record.Handle());
            if (!link) {
                record.Remove(); // left by an earlier program that had our number
                continue;
            }
            // WatchLink reports the end before Run removes the record, so a link already down can
            // still have its file.
            if (link->Status().state == kStateDisconnected)
                continue;
        } else if (!record.OwnerAlive()) {
            // With the owner gone, a running daemon still holds the modem; it is listed so that a
            // caller can hang it up by its handle.
            if (!record.DaemonAlive()) {
                record.Remove();
                continue;
            }
            connection.holderAlive = false; // the link outlived the program that made it
        }
        out.push_back(std::move(connection));
    }
    return kOk;
}

} // namespace plat::dialup
