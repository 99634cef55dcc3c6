/*
 * Dials a modem on a serial line, matches its replies against lists of words, and lends the line
 * to an external program for each file transfer. OpenPort has to succeed before Dial, and the
 * connected flag must be up before ReceiveFile or SendFile starts. Both transfers block their
 * caller in RunTransfer, which looks at the child process and at the atomic cancel and connected
 * flags in short steps; CancelTransfer and Disconnect reach a running transfer through those
 * flags. Text kept by AppendPending is written when RunTransfer has seen the program end and
 * drained the line.
 */
#include "source/center/session/legacy/CommDrv.h"

#include "platform/base/FileLookup.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/Process.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/Modem.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <system_error>

namespace {

// Clamped at zero so that callers can test for exactly 0. The cast cuts fractions, so 0.9 ms left
// already counts as expired.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A private folder for the files of one receive: rz writes only there.
std::filesystem::path MakeTransferFolder() {
    std::filesystem::path base = plat::dialup::RunFolder();
    if (base.empty())
        base = std::filesystem::temp_directory_path();
    // mkdtemp replaces the six X characters in this buffer, so afterwards pattern holds the real
    // folder name. A failure gives an empty path, which ReceiveFile takes as a reason not to
    // start.
    std::string pattern = (base / "rz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Counts regular files lying directly in the folder and does not enter subfolders. A folder that
// cannot be opened counts as 0 bytes.
int64_t FolderBytes(const std::filesystem::path& folder) {
    int64_t bytes = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            bytes += static_cast<int64_t>(it->file_size(ec));
    return bytes;
}

} // namespace

CCommDrv::CCommDrv() = default;

CCommDrv::~CCommDrv() {
    ClosePort();
}

void CCommDrv::SetTransferPrograms(std::string rz, std::string sz) {
    m_rz = std::move(rz);
    m_sz = std::move(sz);
}

bool CCommDrv::OpenPort(int dialMode, int comNumber, int /*irq*/, int /*rate*/) {
    // The line runs at the speed the line class sets; the old rate codes have no meaning here.
    m_nDialMode = dialMode;
    const std::string device = plat::dialup::PortDevice(comNumber);
    if (device.empty() || !m_line.Open(device)) {
        m_line.Close();
        return false;
    }
    return true;
}

void CCommDrv::ClosePort() {
    CancelTransfer();
    m_line.Close();
    m_bConnected = false;
    m_nDialMode = kModeClosed;
}

int CCommDrv::Dial(const std::string& number, uint32_t ticks) {
    m_bConnected = false;
    if (!m_line.IsOpen())
        return -1;
    // Read once, so the checks and the choice of command below work on the same mode even if the
    // atomic changes meanwhile.
    const int mode = m_nDialMode.load();
    if (mode == kModeDirect) {
        m_bConnected = true;
        return -1;
    }
    if (mode != kModeTone && mode != kModePulse)
        return -1;
    // Anything but dial characters could become another command to the modem.
    if (!plat::dialup::Modem::IsDialString(number))
        return -1;
    m_bDialling = true;
    m_line.Discard(); // words left from before are no answer to this dial
    const std::string text = (mode == kModeTone ? "ATDT" : "ATD") + number + "\r";
    // The order of this list is the result code of Dial: CONNECT is index 0, and a reply of BUSY
    // gives index 2, which is returned as it is. Reordering the words changes what callers
    // receive.
    const int index = WaitForWords(text, {"CONNECT", "NO DIALTONE", "BUSY", "NO CARRIER", "ERROR"}, ticks);
    m_bDialling = false;
    if (index == 0) {
        m_bConnected = true;
        return 0;
    }
    if (index > 0)
        return index;
    // No known word came in time, so the modem may still be dialling; dropping DTR ends that. The
    // failure words above return without it.
    Disconnect();
    return -1;
}

// Collects what arrives in m_strLast and searches the whole of it after each read, so a word split
// over two reads ("CONN", then "ECT") is still found. The search comes before the deadline test,
// so a word brought by the last read counts. 18 ticks make 990 ms.
int CCommDrv::WaitForWords(const std::string& text, const std::vector<std::string>& words, uint32_t ticks) {
    m_strLast.clear();
    if (!m_line.IsOpen())
        return -1;
    if (!text.empty() && !m_line.Write(text))
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ticks * kTickMs);
    for (;;) {
        // An empty word is skipped because find would report it at position 0 and end the wait at
        // once.
        for (size_t i = 0; i < words.size(); ++i)
            if (!words[i].empty() && m_strLast.find(words[i]) != std::string::npos)
                return static_cast<int>(i);
        const int left = MsLeft(deadline);
        if (left == 0)
            return -1;
        m_strLast += m_line.ReadAvailable(static_cast<uint32_t>(std::min(left, 50)));
        // Old text is cut from the front, so a long wait on a chattering line keeps just the
        // newest 1024 bytes.
        if (m_strLast.size() > kPendingBytes)
            m_strLast.erase(0, m_strLast.size() - kPendingBytes);
    }
}

std::string CCommDrv::ReadRestOfLine(size_t limit) {
    std::string rest;
    // Only a carriage return ends the line here. It stays in the result, along with anything that
    // came in the same read behind it, unless limit cuts it off.
    while (rest.size() < limit && rest.find('\r') == std::string::npos) {
        const std::string more = m_line.ReadAvailable(50);
        if (more.empty())
            break;
        rest += more;
    }
    if (rest.size() > limit)
        rest.resize(limit);
    return rest;
}

std::string CCommDrv::ReadAvailable(uint32_t ms) {
    return m_line.ReadAvailable(ms);
}

bool CCommDrv::SendString(const std::string& text) {
    // During a transfer the line carries the file protocol, and text written in between would land
    // in that stream. AppendPending is the way to queue text then.
    if (!m_line.IsOpen() || m_bReceiving || m_bSending)
        return false;
    return m_line.Write(text);
}

bool CCommDrv::AppendPending(const std::string& text) {
    // The total stays below 1024 bytes: with 1000 kept, 23 more fit and 24 do not. A refused text
    // is left out whole and what was kept before is unchanged.
    if (m_strPending.size() + text.size() >= kPendingBytes)
        return false;
    m_strPending += text;
    return true;
}

void CCommDrv::FlushPending() {
    if (!m_strPending.empty() && m_line.IsOpen())
        m_line.Write(m_strPending);
    // Cleared even if the line is closed, so commands meant for this call do not go out on a later
    // one.
    m_strPending.clear();
}

// A running transfer sees the cleared flag at its next step and ends as failed; CancelTransfer
// makes it end as cancelled.
void CCommDrv::Disconnect() {
    m_bConnected = false;
    m_bDialling = false;
    m_line.DropDtr();
}

void CCommDrv::CancelTransfer() {
    // The flag goes up only while a transfer is marked as running; raised on an idle line it would
    // cancel the next transfer at its first step.
    if (m_bReceiving || m_bSending)
        m_bCancel = true;
}

CCommDrv::Outcome CCommDrv::RunTransfer(const std::string& program, const std::vector<std::string>& args,
                                        const std::filesystem::path& folder, std::atomic<bool>& running,
                                        bool receive) {
    // The transfer program reads the line as a plain blocking descriptor; ours stays non-blocking.
    const int flags = ::fcntl(m_line.Fd(), F_GETFL);
    ::fcntl(m_line.Fd(), F_SETFL, flags & ~O_NONBLOCK);
    const int pid = plat::LaunchProcess(program, args, folder.empty() ? std::nullopt : std::optional(folder),
                                        m_line.Fd());
    // Status flags belong to the open file description, which duplicated descriptors share. The
    // destructor puts them back on each return from here on, a failed launch included.
    struct RestoreFlags {
        int fd, flags;
        ~RestoreFlags() { ::fcntl(fd, F_SETFL, flags); }
    } restore{m_line.Fd(), flags};
    if (pid < 0)
        return Outcome::kFailed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTransferLimitMs);
    Outcome outcome = Outcome::kFailed;
    // Starts at -1 so that the first look reports progress even when the folder still holds 0
    // bytes.
    int64_t lastSize = -1;
    for (;;) {
        // The caller's thread keeps its windows alive at every step, the first one included.
        plat::DeliverPending();
        bool stop = false;
        // Cancel is tested before the connection because ClosePort raises the one and clears the
        // other; in this order a hang-up ends as kCancelled and not as a lost line.
        if (m_bCancel.load()) {
            outcome = Outcome::kCancelled;
            stop = true;
        } else if (receive && m_callbacks.textCheck && !m_callbacks.textCheck()) {
            stop = true;
        } else if (!m_bConnected.load() || MsLeft(deadline) == 0) {
            if (receive && m_callbacks.error)
                m_callbacks.error();
            stop = true;
        }
        if (stop) {
            ::kill(pid, SIGTERM);
            // The program gets two seconds to end on SIGTERM, then is killed. The wait after
            // SIGKILL has no limit, so the line is not drained below while the child still reads
            // from it.
            if (!plat::WaitProcess(pid, 2000)) {
                ::kill(pid, SIGKILL);
                plat::WaitProcess(pid, plat::kInfinite);
            }
            break;
        }
        if (receive) {
            const int64_t size = FolderBytes(folder);
            m_nReceived = size;
            if (size != lastSize)
                Host().SetProgress(size, size);
            lastSize = size;
        }
        // This wait also paces the loop: no exit code within 50 ms means the program still runs,
        // and the flags are looked at again.
        if (const auto code = plat::WaitProcess(pid, kTransferStepMs)) {
            outcome = *code == 0 ? Outcome::kDone : Outcome::kFailed;
            break;
        }
    }
    Host().SetProgress(0, 0);
    // The far end closes the transfer after ours has ended ("OO"): those bytes belong to the
    // transfer, and a command written into them would be taken by the far end's transfer program.
    for (int i = 0; i < kTailRounds && !m_line.ReadAvailable(kTailQuietMs).empty(); ++i) {
    }
    running = false;
    // Cleared after running: in the other order a late CancelTransfer could raise the flag again
    // and leave it standing for the next transfer.
    m_bCancel = false;
    FlushPending();
    return outcome;
}

// The program writes into a private folder, and files are moved to target only after it ended with
// exit code 0. A cancelled receive also returns true; the cancelled callback is what tells it from
// a finished one.
bool CCommDrv::ReceiveFile(const std::filesystem::path& target, bool /*option*/) {
    if (!m_line.IsOpen() || !m_bConnected || m_bReceiving || m_bSending)
        return false;
    const std::filesystem::path folder = MakeTransferFolder();
    if (folder.empty())
        return false;
    m_bReceiving = true;
    m_nReceived = 0;
    // Restricted: the names the site gives stay inside the private folder.
    const Outcome outcome = RunTransfer(m_rz, {"--restricted", "--binary", "--quiet", "--timeout", "20"},
                                        folder, m_bReceiving, true);
    bool ok = outcome == Outcome::kDone;
    std::error_code ec;
    if (ok) {
        const bool intoFolder = std::filesystem::is_directory(target, ec);
        int moved = 0;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file())
                continue;
            // Each name is judged again before it is put in place.
            std::optional<std::filesystem::path> place;
            // A folder takes each file under its own name, while a plain path takes the first file
            // found. If two files come for a plain path, the first is moved, the second gets no
            // place, and the result is false with the first left at target.
            if (intoFolder)
                place = plat::SafeJoin(target, it->path().filename().string());
            else if (moved == 0)
                place = target;
            std::error_code moveError;
            // A rename cannot cross file systems, so target has to lie on the same one as the
            // private folder; otherwise moveError is set and the receive fails.
            if (place)
                std::filesystem::rename(it->path(), *place, moveError);
            if (!place || moveError)
                ok = false;
            else
                ++moved;
        }
        // A program that ended well but left no file behind still counts as a failed receive.
        ok = ok && moved > 0;
    } else if (outcome == Outcome::kCancelled && m_callbacks.cancelled) {
        m_callbacks.cancelled();
    }
    std::filesystem::remove_all(folder, ec); // what a failed or cancelled receive had goes
    return outcome == Outcome::kCancelled ? true : ok;
}

// Runs without a folder, progress figures or the textCheck and error callbacks, which belong to
// receiving. A cancelled send returns false, unlike a cancelled receive.
bool CCommDrv::SendFile(const std::filesystem::path& source) {
    std::error_code ec;
    if (!m_line.IsOpen() || !m_bConnected || m_bReceiving || m_bSending ||
        !std::filesystem::is_regular_file(source, ec))
        return false;
    m_bSending = true;
    return RunTransfer(m_sz, {"--binary", "--quiet", source.string()}, {}, m_bSending, false) ==
           Outcome::kDone;
}
