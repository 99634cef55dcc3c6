/*
 * Speaks a block protocol with a site over one TCP command link and moves files over separate data
 * connections. SendCommand writes a request; WaitAck then reads blocks through ReadAck, which
 * handles events arriving before the answer and passes them to the host. For a file, GetDataFile
 * opens a listener, names its port in the command and waits for the site to connect back, after
 * which ReceiveBody or SendBody moves the bytes. Blocks on the command link are told apart by
 * position alone, so each announced body has to be read in full before the next header. An alarm
 * sets the site code that later picks the folders for config files and screens.
 */
#include "source/center/session/legacy/CommLAN.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

// The month (1-12) of the station's wall clock.
int CurrentMonth() {
    const std::time_t t = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_mon + 1;
}

// A file is written beside its target and put in place only when whole, so a failed transfer
// leaves an older copy of the file as it was.
std::filesystem::path PartName(const std::filesystem::path& target) {
    // The suffix is added to the full name ("a.jpg" becomes "a.jpg.part"), so the file stays in
    // the target's folder and the later rename stays within one file system.
    std::filesystem::path part = target;
    part += ".part";
    return part;
}

// Has to differ from the kNet codes, since ReadAll returns both kinds through the same int.
constexpr int kReadClosed = -100;

// Reads exactly size bytes: kNetOk, kReadClosed (reported apart from success, which the socket's own
// exact read does not do), kNetTimeout or kNetError.
int ReadAll(plat::net::TcpSocket& socket, void* data, size_t size, uint32_t ms) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        // The time limit holds for each Receive and not for the whole read: 10000 bytes take at
        // least three calls (4096, 4096 and 1808), each with the full ms.
        const int n = socket.Receive(bytes, std::min<size_t>(size, 4096), ms);
        if (n == 0)
            return kReadClosed;
        if (n < 0)
            return n;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return plat::net::kNetOk;
}

} // namespace

// --- CCommandLink ---

bool CCommandLink::Connect(uint16_t port, const std::string& address) {
    m_nPort = port;
    m_strAddress = address;
    Close();
    m_bConnected = m_socket.Connect(address, port, kConnectMs) == plat::net::kNetOk;
    return m_bConnected;
}

void CCommandLink::Close() {
    m_socket.Close();
    m_bConnected = false;
}

bool CCommandLink::Write(const std::string& block) {
    if (!IsConnected())
        return false;
    // A failed send may have left part of a block with the site, which would take the next block
    // as the rest of it. The link is therefore closed and not used again.
    if (m_socket.SendAll(block.data(), block.size(), kWritableMs) != plat::net::kNetOk) {
        Close();
        return false;
    }
    return true;
}

bool CCommandLink::ReadExact(void* data, size_t size, uint32_t ms) {
    if (!IsConnected())
        return false;
    // Reached for an acknowledgement with wLength 0, which has no body to wait for.
    if (size == 0)
        return true;
    const int result = ReadAll(m_socket, data, size, ms);
    if (result == plat::net::kNetOk)
        return true;
    // A time-out leaves the link open and just fails the read. A closed or broken connection goes
    // to the owner, whose LinkClosed closes this link.
    if (result != plat::net::kNetTimeout)
        m_pOwner->LinkClosed();
    return false;
}

// Gives the local IPv4 address of the command connection, which GetDataFile binds its listener to,
// so the site connects back to the address it already talks to. Empty when the link is closed.
std::string CCommandLink::LocalAddress() const {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (!m_socket.IsOpen() || ::getsockname(m_socket.Fd(), reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) ? text : "";
}

// --- CCommLAN ---

CCommLAN::CCommLAN() : m_link(this) {
    m_siteBase = plat::StationRoot() / "Dizude";
    m_ramFolder = plat::StationRoot() / "RamData";
}

CCommLAN::~CCommLAN() = default;

void CCommLAN::SetFolders(const std::filesystem::path& siteBase, const std::filesystem::path& ramFolder) {
    m_siteBase = siteBase;
    m_ramFolder = ramFolder;
}

void CCommLAN::SetDataPorts(uint16_t first, uint16_t last) {
    m_wFirstPort = first;
    m_wLastPort = last;
    // GetDataFile steps the port before using it, so with 5000 to 5009 the first file uses 5002. A
    // first port of 0 turns the stepping off and leaves the choice of port to the system.
    m_wDataPort = first == 0 ? 0 : static_cast<uint16_t>(first + 1);
}

bool CCommLAN::Connect(uint16_t port, const std::string& address) {
    return m_link.Connect(port, address);
}

void CCommLAN::Close() {
    m_link.Close();
}

bool CCommLAN::SendCommand(uint16_t command, uint16_t param, const std::string& text, uint16_t extra) {
    // A command that BuildCommand refuses gives no block, so nothing is sent and the link stays as
    // it was.
    const auto block = legacy::BuildCommand(command, param, text, extra);
    if (!block || !m_link.IsConnected())
        return false;
    // Read back from the finished block, so m_cmdHeader holds the values that go onto the wire.
    m_cmdHeader = legacy::ReadCommandHeader(reinterpret_cast<const uint8_t*>(block->data()));
    // Write has already closed the link when it fails, so all that remains is to tell the host. A
    // link that was closed beforehand returns above without that call.
    if (!m_link.Write(*block)) {
        (m_pHost ? *m_pHost : m_noHost).OnSiteSocketClosed();
        return false;
    }
    return true;
}

// Reads one block and acts on it. True means an answer was read; an event is handled here and
// gives false. WaitAck tells that false from a failed read by m_bAckUnread, which stays set until
// header and body are both in.
bool CCommLAN::ReadAck() {
    m_strAckBody.clear();
    m_bAckUnread = true;
    uint8_t header[sizeof(tagLAN_ACK_HEADER)];
    if (!m_link.ReadExact(header, sizeof header, m_timeouts.ackRead))
        return false;
    m_ackHeader = legacy::ReadAckHeader(header);
    // The body is read at its announced length and cut to kMaxAckBody only afterwards. Reading
    // less would leave bytes on the link that the next ReadAck would take for a header.
    std::string body(m_ackHeader.wLength, '\0');
    if (!m_link.ReadExact(body.data(), body.size(), m_timeouts.ackRead))
        return false;
    m_bAckUnread = false;
    if (body.size() > legacy::kMaxAckBody)
        body.resize(legacy::kMaxAckBody);
    m_strAckBody = body;
    // With no host set, calls go to m_noHost, so the cases below need no null test.
    CLegacyLinkHost& host = m_pHost ? *m_pHost : m_noHost;
    switch (m_ackHeader.wCode) {
    case 3:
        ReadScreen();
        break;
    case 7: {
        // Two-digit camera and four flags.
        const std::string text = legacy::FieldText(body.data(), body.size());
        // "031010" means camera 3 with flags "1010". The digit tests keep std::stoi from throwing,
        // and the cast is needed because isdigit is undefined for negative char values.
        if (text.size() >= 6 && std::isdigit(static_cast<unsigned char>(text[0])) &&
            std::isdigit(static_cast<unsigned char>(text[1])))
            host.SetAuxOutputState(std::stoi(text.substr(0, 2)), text.substr(2, 4));
        break;
    }
    case 8: {
        uint8_t bits = 0;
        // The first character is the lowest bit: "10100000" gives 0x05. Characters missing from a
        // short body count as 0.
        for (size_t i = 0; i < 8 && i < body.size(); ++i)
            if (body[i] == '1')
                bits = static_cast<uint8_t>(bits | 1u << i);
        host.PostOutputState(bits);
        break;
    }
    case 16:
        m_bBusy = true;
        break;
    default:
        // A code that is not an answer carries event text, which ProcessEvent sorts out.
        if (!legacy::IsAnswerCode(m_ackHeader.wCode))
            ProcessEvent(legacy::FieldText(body.data(), body.size()));
        break;
    }
    return legacy::IsAnswerCode(m_ackHeader.wCode);
}

bool CCommLAN::WaitAck(uint16_t code) {
    // Events may come before the answer; a bounded number of them is taken on the way. A read
    // that times out or breaks ends the request: it is not read again.
    for (int i = 0; i < 16; ++i) {
        // An answer with another code is dropped and the loop goes on. With two events ahead of
        // the answer, the first two rounds give false with m_bAckUnread clear, and the third
        // returns true. Sixteen blocks without the wanted code end the wait.
        if (ReadAck() && m_ackHeader.wCode == code)
            return true;
        if (m_bAckUnread)
            return false;
    }
    return false;
}

void CCommLAN::LinkClosed() {
    m_link.Close();
}

// Closes the link as LinkClosed does and also tells the host; LinkClosed, called from ReadExact,
// leaves the host out.
void CCommLAN::OnClose() {
    m_link.Close();
    CLegacyLinkHost& host = m_pHost ? *m_pHost : m_noHost;
    host.OnSiteSocketClosed();
}

bool CCommLAN::Login(const std::string& identification, const std::string& password, int month) {
    // A month outside 1 to 12 means the station's current month. The login number is computed from
    // it, so the same password gives its number for that month.
    if (month < 1 || month > 12)
        month = CurrentMonth();
    char number[16];
    // Padded with zeros to five digits: 42 is sent as "00042", directly behind the identification.
    std::snprintf(number, sizeof number, "%.5d", legacy::LoginNumber(password, month));
    if (!SendCommand(legacy::kCmdLogin, 0, identification + number))
        return false;
    // An answer with code 4 alone is not enough: its body must also begin with "PASSIN". rfind
    // with position 0 tests just the start of the text.
    return WaitAck(4) && m_strAckBody.rfind("PASSIN", 0) == 0;
}

// No target is passed, because GetDataFile builds the path from the site's folder and the name in
// the data header. FetchPictureFile does the same with the RAM folder.
bool CCommLAN::FetchConfigFile(const std::string& name) {
    return GetDataFile(legacy::kCmdFetchFile, name, legacy::kKindConfig, {});
}

// The file goes to exactly the path the caller gives; the name in the site's data header does not
// choose the place. FetchCodecFile works the same way.
bool CCommLAN::FetchIndexFile(const std::string& name, const std::filesystem::path& target) {
    return GetDataFile(legacy::kCmdFetchFile, name, legacy::kKindIndex, target);
}

bool CCommLAN::FetchCodecFile(const std::string& name, const std::filesystem::path& target) {
    return GetDataFile(legacy::kCmdFetchCodec, name, legacy::kKindCodec, target);
}

bool CCommLAN::FetchPictureFile(const std::string& name) {
    return GetDataFile(legacy::kCmdFetchPicture, name, legacy::kKindPicture, {});
}

// The target parameter of GetDataFile carries the source path here, while name is what the site is
// told.
bool CCommLAN::UploadFile(const std::filesystem::path& source, const std::string& name) {
    return GetDataFile(legacy::kCmdUpload, name, legacy::kKindUpload, source);
}

bool CCommLAN::RequestScreen(uint16_t cameraMask) {
    // Kept because ReadScreen repeats the request with the same mask while the multi-site control
    // is active.
    m_wScreenMask = cameraMask;
    if (!SendCommand(legacy::kCmdScreen, 0, "", cameraMask))
        return false;
    return WaitAck(3);
}

int CCommLAN::GetVersion() {
    if (!SendCommand(legacy::kCmdVersion, 0, " ") || !WaitAck(legacy::kCmdVersion))
        return 0;
    int version = 0;
    // Takes up to four leading digits: "0213" gives 213 and "12a" gives 12. The result 0 also
    // stands for a failed request or a body without a leading digit.
    for (size_t i = 0; i < 4 && i < m_strAckBody.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(m_strAckBody[i])))
            break;
        version = version * 10 + (m_strAckBody[i] - '0');
    }
    return version;
}

std::string CCommLAN::GetSiteInfo() {
    if (!SendCommand(legacy::kCmdSiteInfo, 0, " ") || !WaitAck(legacy::kCmdSiteInfo) ||
        m_strAckBody.size() <= 10)
        return {};
    // The first 10 bytes of the body are skipped; a body with nothing behind them was turned into
    // an empty result above.
    return legacy::FieldText(m_strAckBody.data() + 10, m_strAckBody.size() - 10);
}

bool CCommLAN::AskPtzStatus(int camera) {
    char text[8];
    // The remainder keeps the field at two digits for camera numbers from 0 up: 5 gives "05" and
    // 123 gives "23".
    std::snprintf(text, sizeof text, "%.2d", camera % 100);
    return SendCommand(legacy::kCmdPtzStatus, 0, text) && WaitAck(legacy::kCmdPtzStatus);
}

bool CCommLAN::AskControlStatus() {
    return SendCommand(legacy::kCmdControlStatus, 0, " ") && WaitAck(legacy::kCmdControlStatus);
}

// Output 5 gives "05ON" or "05OFF". True means the command was written; no answer is awaited, and
// the same holds for SendPtz and SendText.
bool CCommLAN::SwitchOutput(int output, bool on) {
    char text[8];
    std::snprintf(text, sizeof text, on ? "%.2dON" : "%.2dOFF", output % 100);
    return SendCommand(legacy::kCmdSwitchOutput, 0, text);
}

bool CCommLAN::SendPtz(int camera, int command, int value) {
    char text[16];
    // Fixed widths of four, one and two digits without separators: camera 12, command 3 and value
    // 7 give "0012307".
    std::snprintf(text, sizeof text, "%.4d%.1d%.2d", camera % 10000, command % 10, value % 100);
    return SendCommand(legacy::kCmdPtz, 0, text);
}

bool CCommLAN::SendText(const std::string& text) {
    return SendCommand(legacy::kCmdText, 0, text);
}

// One time budget covers all callers, so those turned away do not lengthen the wait: with 10000 ms
// and a stranger after 4000, the next Accept gets 6000. If the peer address of the command link is
// empty, no caller matches and the call ends in failure.
bool CCommLAN::AcceptFromSite(plat::net::TcpListener& listener, plat::net::TcpSocket& out, uint32_t ms) {
    const std::string site = m_link.PeerAddress();
    const auto realStart = std::chrono::steady_clock::now();
    for (;;) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - realStart);
        if (spent.count() >= ms)
            return false;
        plat::net::TcpSocket caller;
        if (listener.Accept(caller, ms - static_cast<uint32_t>(spent.count())) != plat::net::kNetOk)
            return false;
        // Only the site of the command connection may bring a file; anyone else is turned away.
        if (!site.empty() && caller.PeerAddress() == site) {
            out = std::move(caller);
            return true;
        }
    }
}

// Runs one file transfer in either direction. The listener must stand before the command goes out,
// since the site may connect as soon as it has read the port. No acknowledgement is awaited here;
// the incoming data connection takes that place.
bool CCommLAN::GetDataFile(uint16_t command, const std::string& name, int kind,
                           const std::filesystem::path& target) {
    if (!m_link.IsConnected())
        return false;
    if (m_wFirstPort != 0) {
        ++m_wDataPort;
        // The second test catches the wrap of the 16-bit counter: with a last port of 65535 the
        // step leads to 0, which is below the first port and starts the range again.
        if (m_wDataPort > m_wLastPort || m_wDataPort < m_wFirstPort)
            m_wDataPort = m_wFirstPort;
    }
    plat::net::TcpListener listener;
    std::string bind = m_link.LocalAddress();
    if (bind.empty())
        bind = "0.0.0.0";
    if (listener.Listen(bind, m_wDataPort, 5) != plat::net::kNetOk)
        return false;
    // Asked from the listener because m_wDataPort may be 0, and then only the listener knows the
    // port it was given.
    const uint16_t port = listener.Port();
    if (!SendCommand(command, port, name))
        return false;
    plat::net::TcpSocket data;
    const bool upload = kind == legacy::kKindUpload;
    if (!AcceptFromSite(listener, data, upload ? m_timeouts.uploadAccept : m_timeouts.accept)) {
        // Counts failures in a row, as an accepted connection sets the count back to 0. The host
        // is told once when the limit is reached, and counting then starts over.
        if (++m_nAcceptFailures >= kAcceptFailureLimit) {
            m_nAcceptFailures = 0;
            (m_pHost ? *m_pHost : m_noHost).OnCommEvent(kCommEventTransfer);
        }
        return false;
    }
    m_nAcceptFailures = 0;
    // One connection is all a transfer takes, so the port is given up before the body moves.
    listener.Close();
    if (upload)
        return SendBody(data, target, name);

    uint8_t header[sizeof(tagLAN_DATA_HEADER)];
    if (ReadAll(data, header, sizeof header, m_timeouts.dataRead) != plat::net::kNetOk)
        return false;
    const legacy::DataHeaderVerdict verdict = legacy::JudgeDataHeader(header, kind);
    if (verdict.kind != legacy::DataHeaderVerdict::kFile)
        return false;
    std::filesystem::path path;
    std::error_code ec;
    switch (kind) {
    case legacy::kKindConfig: {
        // Without a usable site code there is no folder, and the file is not fetched. Errors of
        // create_directories are not looked at here; they show when ReceiveBody cannot open its
        // file.
        const auto folder = legacy::SiteFolderFor(m_siteBase, m_strSiteCode);
        if (!folder)
            return false;
        std::filesystem::create_directories(*folder, ec);
        // The name comes from the site's header, so it is joined through SafeJoin, and a refused
        // name ends the transfer before anything is written.
        const auto joined = plat::SafeJoin(*folder, verdict.name);
        if (!joined)
            return false;
        path = *joined;
        break;
    }
    case legacy::kKindPicture: {
        std::filesystem::create_directories(m_ramFolder, ec);
        const auto joined = plat::SafeJoin(m_ramFolder, verdict.name);
        if (!joined)
            return false;
        path = *joined;
        break;
    }
    default:
        path = target; // the caller's own path
        break;
    }
    if (path.empty())
        return false;
    return ReceiveBody(data, path, verdict.size);
}

// Writes exactly size bytes to the part file and then renames it over target. A size of 0 skips
// the loop and puts an empty file in place.
bool CCommLAN::ReceiveBody(plat::net::TcpSocket& data, const std::filesystem::path& target, int64_t size) {
    const std::filesystem::path part = PartName(target);
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    std::vector<char> piece(kPieceBytes);
    int64_t got = 0;
    bool ok = true;
    while (got < size) {
        // Never asks for more than is still owed, so got cannot run past size.
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(size - got, static_cast<int64_t>(piece.size())));
        const int n = data.Receive(piece.data(), want, m_timeouts.dataRead);
        if (n <= 0) {
            ok = false;
            break;
        }
        file.write(piece.data(), n);
        got += n;
    }
    // Closed before the test below, because the flush on closing can fail as well; the stream
    // state then covers all the writes.
    file.close();
    std::error_code ec;
    if (!ok || !file) {
        std::filesystem::remove(part, ec); // a body shorter than announced leaves nothing
        return false;
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

bool CCommLAN::SendBody(plat::net::TcpSocket& data, const std::filesystem::path& source,
                        const std::string& name) {
    std::ifstream file(source, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    if (!file || ec || size > static_cast<uintmax_t>(legacy::kMaxDataFileBytes))
        return false;
    // The header goes out field by field: the size as four little-endian bytes, then the name. A
    // size of 1000 is sent as E8 03 00 00 whatever the byte order of the machine. The name is cut
    // to 31 characters so that a terminator follows it.
    tagLAN_DATA_HEADER header{};
    header.nSize = static_cast<int32_t>(size);
    std::snprintf(header.szName, sizeof header.szName, "%.31s", name.c_str());
    uint8_t bytes[sizeof header] = {};
    plat::WriteLe32(bytes, static_cast<uint32_t>(header.nSize));
    std::memcpy(bytes + 4, header.szName, sizeof header.szName);
    if (data.SendAll(bytes, sizeof bytes, m_timeouts.ackRead) != plat::net::kNetOk)
        return false;
    std::vector<char> piece(kPieceBytes);
    while (file) {
        file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        // The last, short read sets the stream's fail state but still delivers bytes, so gcount
        // decides and not the stream. A file that fills its pieces exactly takes one more read,
        // which gives 0 and ends the loop.
        const auto n = file.gcount();
        if (n <= 0)
            break;
        if (data.SendAll(piece.data(), static_cast<size_t>(n), m_timeouts.ackRead) != plat::net::kNetOk)
            return false;
    }
    return true;
}

// Screens lie in a folder per day below the site's own folder, or directly below the RAM folder
// when the site code cannot name one.
std::filesystem::path CCommLAN::ScreenFolder() const {
    const auto site = legacy::SiteFolderFor(m_ramFolder, m_strSiteCode);
    const std::filesystem::path base = site ? *site : m_ramFolder;
    return base / legacy::DateFolderName(plat::Now());
}

// Takes the pictures that follow an acknowledgement with code 3 on the command link. Where it asks
// for the next screen at the end, it only writes the command; those pictures come in through a
// later ReadAck.
bool CCommLAN::ReadScreen() {
    uint8_t header[sizeof(tagLAN_SCREEN_HEADER)];
    if (!m_link.ReadExact(header, sizeof header, m_timeouts.dataRead))
        return false;
    const legacy::ScreenHeaderVerdict verdict = legacy::JudgeScreenHeader(header);
    if (!verdict.ok) {
        // The pictures that follow cannot be told apart: the link is no longer in step.
        m_link.Close();
        (m_pHost ? *m_pHost : m_noHost).OnSiteSocketClosed();
        return false;
    }
    CLegacyLinkHost& host = m_pHost ? *m_pHost : m_noHost;
    const std::filesystem::path folder = ScreenFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<char> picture;
    for (int i = 0; i < verdict.count; ++i) {
        picture.resize(verdict.sizes[i]);
        // Read in full before the name is judged, so that a refused name or a failed write still
        // leaves the link at the start of the next picture.
        if (!m_link.ReadExact(picture.data(), picture.size(), m_timeouts.dataRead))
            return false;
        const auto path = plat::SafeJoin(folder, verdict.names[i]);
        bool written = false;
        if (path) {
            std::ofstream file(PartName(*path), std::ios::binary | std::ios::trunc);
            file.write(picture.data(), static_cast<std::streamsize>(picture.size()));
            file.close();
            written = static_cast<bool>(file);
            if (written)
                std::filesystem::rename(PartName(*path), *path, ec);
            else
                std::filesystem::remove(PartName(*path), ec);
        }
        // A picture that could not be stored takes no slot and is not shown, but the rest of the
        // screen goes on. One stored picture sets the error count back to 0.
        if (!written) {
            ++m_nScreenErrors;
            continue;
        }
        m_nScreenErrors = 0;
        const int slot = m_nNextPictureSlot;
        m_pictureNames[static_cast<size_t>(slot)] = verdict.names[i];
        // The slots form a ring: after the last one the index returns to 0 and the oldest name is
        // overwritten.
        m_nNextPictureSlot = (m_nNextPictureSlot + 1) % kPictureSlots;
        host.OnScreenPicture(ScreenPictureSlot{slot, m_nSiteSlot});
    }
    // The multi-site control shows the site: the next screen is asked for at once, until the
    // pictures keep failing.
    if (host.IsMultiSiteActive() && m_nScreenErrors <= kScreenErrorLimit)
        SendCommand(legacy::kCmdScreen, 0, "", m_wScreenMask);
    return true;
}

// The site gets its confirmation before any folder is made. A code that cannot name a folder
// leaves the earlier site code in place, and the host is still told of the alarm.
void CCommLAN::OnAlarm(const legacy::SiteEvent& event) {
    m_bSiteCalling = true;
    m_bAlarm = true;
    SendText("PMSOK");
    CLegacyLinkHost& host = m_pHost ? *m_pHost : m_noHost;
    // Only a code that can name a folder of ours makes one.
    if (const auto folder = legacy::SiteFolderFor(m_siteBase, event.siteCode)) {
        // From here on this code picks the folder for config files and, through ScreenFolder, for
        // screens.
        m_strSiteCode = folder->filename().string();
        std::error_code ec;
        std::filesystem::create_directories(*folder / legacy::DateFolderName(plat::Now()), ec);
    }
    host.OnCommEvent(kCommEventAlarm);
    host.PlaySound(plat::StationRoot() / "data" / "emergency.wav");
}

void CCommLAN::ProcessEvent(const std::string& text) {
    const legacy::SiteEvent event = legacy::ParseSiteEvent(text);
    CLegacyLinkHost& host = m_pHost ? *m_pHost : m_noHost;
    switch (event.kind) {
    case legacy::SiteEvent::kAlarm:
        OnAlarm(event);
        break;
    case legacy::SiteEvent::kInputs:
        host.PostOutputState(event.flags);
        // The version is an optional part of this event; without it the host keeps the one it has.
        if (event.hasVersion)
            host.SetSiteVersion(event.version);
        break;
    case legacy::SiteEvent::kVersion:
        host.SetSiteVersion(event.number);
        break;
    case legacy::SiteEvent::kPtz:
        host.SetAuxOutputState(event.camera, event.flagText);
        break;
    case legacy::SiteEvent::kMessage:
        if (event.number >= 1 && event.number <= 8) {
            const std::filesystem::path file =
                plat::StationRoot() / "data" / ("msg" + std::to_string(event.number) + ".wav");
            std::error_code ec;
            // Message 3 plays "msg3.wav". The confirmation goes out only when the sound file
            // exists, so a message the station has no file for stays unconfirmed.
            if (std::filesystem::exists(file, ec)) {
                host.PlaySound(file);
                SendText("MSGOK");
            }
        }
        break;
    case legacy::SiteEvent::kNoCapture:
        host.ShowNoCapture(event.camera, event.text);
        break;
    // Other kinds are dropped without a reply, and WaitAck simply reads the next block.
    default:
        break;
    }
}
