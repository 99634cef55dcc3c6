/*
 * Plays the site's end of a command link on one background thread, which takes a single
 * connection, reads framed commands, records each and answers it before reading the next. File
 * commands travel over a second connection that the site opens to the port named in the command.
 * Test threads set the script and read the records under one lock, while a second lock keeps whole
 * messages apart on the link. Senders called from a test first wait for the link to be taken, so
 * Start must come before them.
 */
#include "testing/legacysite/LegacyLanSite.h"

#include "platform/base/ByteOrder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace legacysite {
namespace {

// Bounds the waits on a peer in milliseconds, so a client that stops talking fails a test instead
// of hanging it.
constexpr uint32_t kWaitMs = 5000;

// Low byte first: 0x1234 becomes the bytes 34 12.
std::string Le16(uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(uint32_t value) {
    const auto bytes = plat::Le32Bytes(value);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Gives a field of exactly size bytes: shorter text is filled with zeros, longer text is cut. Text
// that fills the field has no zero at its end.
std::string Padded(const std::string& text, size_t size) {
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    return field;
}

} // namespace

LegacyLanSite::LegacyLanSite() = default;

// The flag and event are set first, so the thread finds them once the shutdowns break off its
// accept or receive. The join must finish before the members go, since Run uses them all along.
LegacyLanSite::~LegacyLanSite() {
    m_stop = true;
    m_stopped.Set();
    m_listener.Shutdown();
    m_link.Shutdown();
    if (m_thread.joinable())
        m_thread.join();
}

bool LegacyLanSite::Start() {
    if (m_listener.Listen("127.0.0.1", 0) != plat::net::kNetOk)
        return false;
    // Port 0 let the system choose, so the real port is read back before the thread starts.
    m_port = m_listener.Port();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void LegacyLanSite::Serve(const std::string& requested, const ServedFile& file) {
    std::lock_guard guard(m_lock);
    m_files[requested] = file;
}

void LegacyLanSite::SetScreen(std::vector<ScreenPicture> pictures, int announcedCount) {
    std::lock_guard guard(m_lock);
    m_screen = std::move(pictures);
    m_screenCount = announcedCount;
}

std::vector<ReceivedCommand> LegacyLanSite::Commands() const {
    std::lock_guard guard(m_lock);
    return m_commands;
}

std::vector<UploadedFile> LegacyLanSite::Uploads() const {
    std::lock_guard guard(m_lock);
    return m_uploads;
}

// Frame: code, body length, body, with both numbers in two bytes. "PASSIN" under code 4 goes out
// as 04 00 06 00 and the six letters. The write lock is needed because tests send events while the
// site's thread answers commands.
void LegacyLanSite::SendAck(uint16_t code, const std::string& body) {
    accepted.Wait(kWaitMs);
    std::lock_guard guard(m_writeLock);
    const std::string bytes = Le16(code) + Le16(static_cast<uint16_t>(body.size())) + body;
    m_link.SendAll(bytes.data(), bytes.size(), kWaitMs);
}

void LegacyLanSite::SendEvent(const std::string& text) {
    SendAck(200, text);
}

void LegacyLanSite::CloseLink() {
    accepted.Wait(kWaitMs);
    m_link.Shutdown();
}

// Returns a connected descriptor that the caller must take over, or -1. Binding to m_backFrom
// first, with port 0 for any free one, decides which address the client sees the connection come
// from.
int LegacyLanSite::ConnectBack(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, m_backFrom.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void LegacyLanSite::Handle(const ReceivedCommand& command) {
    // Waits on the stop event instead of sleeping, so the destructor can cut a long delay short.
    if (const uint32_t delay = m_delayMs.load())
        m_stopped.Wait(delay);
    switch (command.command) {
    case 4: {
        // Only the last five characters of the text are compared, so "ID12345" passes for the
        // number "12345". With no number set, every login is refused.
        const bool ok = !m_login.empty() && command.text.size() >= 5 &&
                        command.text.substr(command.text.size() - 5) == m_login;
        SendAck(4, ok ? "PASSIN" : "PASSNO");
        break;
    }
    case 1:
    case 2:
    case 18: {
        // Copied under the lock, so the slow sending below does not hold up a test that calls
        // Serve or Commands.
        ServedFile file;
        {
            std::lock_guard guard(m_lock);
            const auto it = m_files.find(command.text);
            if (it == m_files.end())
                file.sentName = command.command == 18 ? "NO_CAP" : "NO_FILE";
            else
                file = it->second;
        }
        plat::net::TcpSocket data(ConnectBack(command.param));
        if (!data.IsOpen())
            break;
        // An announced size replaces the real one unchecked, so a test can promise more than it
        // sends. -1 goes out as FF FF FF FF.
        const int64_t size =
            file.announced != ServedFile::kBodySize ? file.announced : static_cast<int64_t>(file.body.size());
        // A 36-byte header, four for the size and 32 for the name, then the body. An unknown name
        // sends the same header with the refusal word as the name, size 0 and no body.
        const std::string bytes = Le32(static_cast<uint32_t>(size)) + Padded(file.sentName, 32) + file.body;
        data.SendAll(bytes.data(), bytes.size(), kWaitMs);
        // The client closes once it has the body; a short one ends with the site closing.
        char rest[16];
        data.Receive(rest, sizeof rest, 200);
        break;
    }
    case 5: {
        plat::net::TcpSocket data(ConnectBack(command.param));
        if (!data.IsOpen())
            break;
        char header[36];
        if (data.ReceiveExact(header, sizeof header, kWaitMs) != plat::net::kNetOk)
            break;
        UploadedFile upload;
        upload.size = static_cast<int32_t>(plat::ReadLe32(header));
        // The name field may be full with no zero at its end, so the search for one stops at 32
        // characters.
        upload.name = std::string(header + 4, strnlen(header + 4, 32));
        // A size of zero or less gives an empty body, while upload.size keeps the number as it was
        // sent.
        upload.body.resize(static_cast<size_t>(upload.size > 0 ? upload.size : 0));
        if (data.ReceiveExact(upload.body.data(), upload.body.size(), kWaitMs) != plat::net::kNetOk)
            break;
        std::lock_guard guard(m_lock);
        m_uploads.push_back(upload);
        break;
    }
    case 3: {
        std::vector<ScreenPicture> pictures;
        int count = 0;
        {
            std::lock_guard guard(m_lock);
            pictures = m_screen;
            // A count of 0 or more is announced even when it differs from the pictures held; -1
            // means the true number.
            count = m_screenCount >= 0 ? m_screenCount : static_cast<int>(pictures.size());
        }
        std::string header = Le16(static_cast<uint16_t>(count)) + std::string(2, '\0');
        // The tables have 16 slots whatever the count, so the header is 4 + 64 + 512 = 580 bytes.
        // Unused slots hold size 0 and an empty name.
        for (size_t i = 0; i < 16; ++i)
            header += Le32(i < pictures.size() ? static_cast<uint32_t>(pictures[i].body.size()) : 0u);
        for (size_t i = 0; i < 16; ++i)
            header += Padded(i < pictures.size() ? pictures[i].name : "", 32);
        // The length field stays 0 here; the client must work out the size of what follows from
        // the table.
        std::string bytes = Le16(3) + Le16(0) + header;
        for (const ScreenPicture& picture : pictures)
            bytes += picture.body;
        std::lock_guard guard(m_writeLock);
        m_link.SendAll(bytes.data(), bytes.size(), kWaitMs);
        break;
    }
    case 7:
        SendAck(7, command.text.substr(0, 2) + "1010");
        break;
    case 8:
        SendAck(8, "10100001");
        break;
    case 100:
        SendAck(100, "0123");
        break;
    case 101:
        SendAck(101, std::string(10, '#') + "Old site");
        break;
    default:
        break;
    }
}

void LegacyLanSite::Run() {
    // Waits up to 20 seconds for the one client. If none comes, accepted is never set and senders
    // give up after their own wait.
    if (m_listener.Accept(m_link, kWaitMs * 4) != plat::net::kNetOk)
        return;
    accepted.Set();
    while (!m_stop) {
        uint8_t header[8];
        // The short timeout brings the loop back to look at m_stop while the client is quiet.
        const int got = m_link.ReceiveExact(header, sizeof header, 200);
        if (got == plat::net::kNetTimeout)
            continue;
        if (got != plat::net::kNetOk)
            break;
        ReceivedCommand command;
        command.command = plat::ReadLe16(header);
        command.param = plat::ReadLe16(header + 2);
        // The text length sits third in the header, before the extra value, not last.
        const uint16_t length = plat::ReadLe16(header + 4);
        command.extra = plat::ReadLe16(header + 6);
        command.text.resize(length);
        if (length && m_link.ReceiveExact(command.text.data(), length, kWaitMs) != plat::net::kNetOk)
            break;
        {
            // Recorded before it is handled, so a test can see a command whose answer is still
            // being delayed.
            std::lock_guard guard(m_lock);
            m_commands.push_back(command);
        }
        Handle(command);
        handled.Set();
    }
}

} // namespace legacysite
