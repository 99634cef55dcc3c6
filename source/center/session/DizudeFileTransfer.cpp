/*
 * Exchanges files, texts and camera levels with a site over its service channel and keeps
 * downloaded files in local folders. A request clears the shared reply buffer and events, sends a
 * frame and blocks; the reply handlers fill the buffer and signal the events that wake it. Since
 * there is one buffer and one pair of events, exchanges have to run one after another, and the
 * handlers must be called from a thread other than the waiting one. Camera-level steps are sent
 * without waiting. Local names are checked before they become part of a path.
 */
#include "source/center/session/DizudeFileTransfer.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/FileTransferPaths.h"
#include "source/center/session/ReplyBlock.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/TextParams.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace {

// The priority a camera-level step carries when no main window can name the user.
constexpr uint32_t kPriorityWithoutUser = 1;

// Low byte first: 0x1234 goes out as 34 12.
void PutU16(std::vector<uint8_t>& body, uint16_t value) {
    body.push_back(static_cast<uint8_t>(value));
    body.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& body, uint32_t value) {
    const auto bytes = plat::Le32Bytes(value);
    body.insert(body.end(), bytes.begin(), bytes.end());
}

// The file read whole; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    // Reading into the vector can throw, for instance when memory runs out; callers then get the
    // same false as for an unreadable file.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;
    }
    return !in.bad();
}

// count bytes from offset; false when the file is shorter.
bool ReadFilePart(const std::string& path, size_t offset, size_t count, std::vector<uint8_t>& bytes) {
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    // The buffer has its full size before the read, so after a false result it still holds count
    // bytes and must not be used.
    bytes.assign(count, 0);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return in.gcount() == static_cast<std::streamsize>(count);
}

} // namespace

// The part after the last separator is taken as a file name and not created: "C:\a\b.txt" makes
// C:\a, and a bare name makes nothing. Errors are swallowed here, so a caller notices them when it
// opens or writes the file.
void MakeDirectoryPath(std::string_view path) {
    const size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos)
        return;
    std::error_code ec;
    std::filesystem::create_directories(LocalFilePath(path.substr(0, last)), ec);
}

CDizudeFileTransfer::CDizudeFileTransfer(CServiceManager* session) : m_pSession(session) {}

CDizudeFileTransfer::~CDizudeFileTransfer() = default;

// Both pointers may be null: Send then fails, and Wait leaves the closing event out. They are not
// owned here, so they have to outlive any exchange that has loaded them.
void CDizudeFileTransfer::SetChannel(CServiceChannel* channel, plat::Event* closed) {
    m_pChannel.store(channel);
    m_pClosed.store(closed);
}

void CDizudeFileTransfer::OnReplyData(const uint8_t* body, int32_t length) {
    {
        std::lock_guard lock(m_lock);
        if (!StoreReplyBlock(m_reply, body, length)) {
            m_failed.Set();
            return;
        }
    }
    // Signalled after the block is stored, so a woken waiter finds the reply in place. A block
    // that StoreReplyBlock refuses sets the failure event instead.
    m_completed.Set();
}

void CDizudeFileTransfer::OnFailure() {
    m_failed.Set();
}

// An acknowledgement carries no data; it ends the wait with the reply buffer as Arm left it.
void CDizudeFileTransfer::OnUploadAck() {
    m_completed.Set();
}

// Has to run before Send. A late answer to an earlier exchange would otherwise end the next wait
// at once, and clearing after the send could wipe out a quick reply.
void CDizudeFileTransfer::Arm() {
    std::lock_guard lock(m_lock);
    m_reply.clear();
    m_completed.Reset();
    m_failed.Reset();
}

// SendFrame reports success as 0. Without a channel nothing is sent and the result is false.
bool CDizudeFileTransfer::Send(int32_t code, const std::vector<uint8_t>& binary, const std::string& text) {
    CServiceChannel* channel = m_pChannel.load();
    return channel && channel->SendFrame(code, text.data(), static_cast<int32_t>(text.size()), binary.data(),
                                         static_cast<int32_t>(binary.size())) == 0;
}

bool CDizudeFileTransfer::Wait(uint32_t ms, bool failureEnds, std::vector<uint8_t>* reply) {
    // The completion event must stay first, as the test below takes index 0 alone for success.
    // Failure, closing and a time-out all give false.
    plat::Event* events[3] = {&m_completed};
    size_t count = 1;
    if (failureEnds)
        events[count++] = &m_failed;
    if (plat::Event* closed = m_pClosed.load())
        events[count++] = closed;
    const bool completed =
        plat::WaitForAny(std::span<plat::Event* const>(events, count), ms) == plat::kWaitObject0;
    // The lock keeps a handler from writing the buffer during the swap. Buffer and events are
    // emptied whatever the outcome, so nothing of this exchange is left for the next.
    std::lock_guard lock(m_lock);
    if (completed && reply)
        reply->swap(m_reply);
    m_reply.clear();
    m_completed.Reset();
    m_failed.Reset();
    return completed;
}

bool CDizudeFileTransfer::Request(int32_t code, const std::vector<uint8_t>& binary, uint32_t ms,
                                  std::vector<uint8_t>& reply) {
    Arm();
    return Send(code, binary) && Wait(ms, true, &reply);
}

bool CDizudeFileTransfer::DownloadFile(std::string_view name, std::string_view folder, int32_t kind) {
    if (!IsPlainFileName(name))
        return false;
    MakeFolder(folder);
    // The old copy goes first: a failed download leaves none, so nobody reads a file of the site's
    // from before as if the site had just sent it (a user's validity, above all). The new copy
    // keeps the old one's spelling.
    std::string storedName(name);
    const std::filesystem::path local = LocalFilePath(JoinFolder(folder, name));
    std::error_code ec;
    // When there was no old copy, remove returns false and the requested spelling is kept.
    if (std::filesystem::remove(local, ec))
        storedName = local.filename().string();
    std::vector<uint8_t> reply;
    const int32_t code = kind == FILE_KIND_WHOLE ? SVC_FILE_GET_EX : SVC_FILE_GET;
    if (!Request(code, NameBody(name), GetSessionWait(SessionWait::SetupFile), reply))
        return false;
    return StoreDownload(storedName, folder, kind, std::move(reply));
}

bool CDizudeFileTransfer::StoreDownload(std::string_view name, std::string_view folder, int32_t kind,
                                        std::vector<uint8_t> reply) {
    if (!IsPlainFileName(name))
        return false;
    if (kind == FILE_KIND_SETUP && plat::EqualsNoCase(name, kSystemFileName)) {
        // The local image keeps the site's body behind the header the setup pages read.
        tagSYSTEM_SETUP_FILE image{};
        std::memcpy(image.szTitle, kSystemFileTitle, std::strlen(kSystemFileTitle));
        image.nFormat = kSystemFileFormat;
        // A body longer than byBody is cut, and a shorter one leaves zeros behind it. An empty
        // reply is skipped because its data pointer may be null.
        if (!reply.empty())
            std::memcpy(image.byBody, reply.data(), std::min(reply.size(), sizeof image.byBody));
        const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
        reply.assign(bytes, bytes + sizeof image);
    }
    return WriteWholeFile(JoinFolder(folder, name), reply);
}

// The counterpart of StoreDownload: for the system file just the body part goes out, without the
// local header. A file that is missing or too short fails before anything is sent. Besides the
// acceptance, a time-out or the channel's closing stops the wait, with false.
bool CDizudeFileTransfer::UploadFile(std::string_view folder, std::string_view name, int32_t kind) {
    if (!IsPlainFileName(name))
        return false;
    CTextParams params;
    params.SetUInt("Version", 1);
    params.SetValue("FN", name);
    std::string text;
    params.ToText(text);
    text.push_back('\0'); // the text goes with its terminator counted

    // No separator is put between them: the callers' folders end with one.
    const std::string path = std::string(folder) + std::string(name);
    std::vector<uint8_t> bytes;
    const bool systemPart = kind == FILE_KIND_SETUP && plat::EqualsNoCase(name, kSystemFileName);
    const bool read =
        systemPart ? ReadFilePart(path, offsetof(tagSYSTEM_SETUP_FILE, byBody), kSystemUploadSize, bytes)
                   : ReadWholeFile(path, bytes);
    if (!read)
        return false;
    Arm();
    if (!Send(kind == FILE_KIND_SETUP ? SVC_FILE_PUT : SVC_FILE_PUT_RAW, bytes, text))
        return false;
    // The site has no refusal of an upload: only its acceptance ends the wait.
    return Wait(GetSessionWait(SessionWait::SetupFile), false, nullptr);
}

// The name serves the local file alone; the request carries kAllCameras instead, and the reply is
// written unchanged.
bool CDizudeFileTransfer::DownloadPtzSpec(std::string_view name, std::string_view folder) {
    if (!IsPlainFileName(name))
        return false;
    MakeFolder(folder);
    std::vector<uint8_t> body, reply;
    PutU16(body, kAllCameras);
    if (!Request(SVC_PTZ_SPEC_REQ, body, GetSessionWait(SessionWait::SetupFile), reply))
        return false;
    return WriteWholeFile(JoinFolder(folder, name), reply);
}

// Does not wait for the site, and true says nothing about whether the frame went out.
bool CDizudeFileTransfer::StepCameraLevel(int32_t code, uint16_t camera) {
    std::vector<uint8_t> body;
    PutU16(body, camera);
    uint32_t priority = kPriorityWithoutUser;
    // Without a main window the default priority is sent. If the window gives no priority, the
    // field is left out, so the body is 2 bytes instead of 6.
    if (!g_pMainDlg || g_pMainDlg->GetPtzUserPriority(priority))
        PutU32(body, priority);
    Send(code, body);
    return true;
}

bool CDizudeFileTransfer::StepCameraLevelA(uint16_t camera, bool up) {
    return StepCameraLevel(up ? SVC_PTZ_LEVEL_A_UP : SVC_PTZ_LEVEL_A_DOWN, camera);
}

bool CDizudeFileTransfer::StepCameraLevelB(uint16_t camera, bool up) {
    return StepCameraLevel(up ? SVC_PTZ_LEVEL_B_UP : SVC_PTZ_LEVEL_B_DOWN, camera);
}

// True means the levels were read, even when no main window is there to show them.
bool CDizudeFileTransfer::QueryCameraLevels(uint16_t camera) {
    std::vector<uint8_t> body, reply;
    PutU16(body, camera);
    int32_t levels[3] = {};
    if (!Request(SVC_PTZ_LEVELS_REQ, body, GetSessionWait(SessionWait::CameraLevels), reply) ||
        !ReadCameraLevels(reply, levels))
        return false;
    if (CSessionMainWindow* main = g_pMainDlg)
        main->SetPtzCameraLevels(levels[0], levels[1], levels[2]);
    return true;
}

// Three little-endian 32-bit values at offsets 0, 4 and 8; bytes 05 00 00 00 give 5. A short reply
// leaves levels untouched, and extra bytes are ignored.
bool CDizudeFileTransfer::ReadCameraLevels(const std::vector<uint8_t>& reply, int32_t levels[3]) {
    if (reply.size() < kCameraLevelsSize)
        return false;
    for (size_t i = 0; i < 3; ++i)
        levels[i] = static_cast<int32_t>(plat::ReadLe32(reply.data() + 4 * i));
    return true;
}

// Unlike DownloadFile, this does not remove the old copy first, so a failed request leaves the
// earlier file in place.
bool CDizudeFileTransfer::FetchToFile(int32_t code, std::string_view name, std::string_view folder) {
    if (!IsPlainFileName(name))
        return false;
    MakeFolder(folder);
    std::vector<uint8_t> reply;
    if (!Request(code, NameBody(name), GetSessionWait(SessionWait::SetupFile), reply))
        return false;
    return WriteWholeFile(JoinFolder(folder, name), reply);
}

bool CDizudeFileTransfer::FetchLogList(std::string_view name, std::string_view folder) {
    return FetchToFile(SVC_FILE_LOG_LIST_GET, name, folder);
}

bool CDizudeFileTransfer::FetchLogFile(std::string_view name, std::string_view folder) {
    return FetchToFile(SVC_FILE_LOG_GET, name, folder);
}

// Waits without a time limit: a reply, a failure or the channel's closing ends it. On false, text
// keeps its former value.
bool CDizudeFileTransfer::QueryDizudeText(std::string& text, std::string_view name) {
    std::vector<uint8_t> reply;
    if (!Request(SVC_FILE_TEXT_QUERY, NameBody(name), plat::kInfinite, reply))
        return false;
    text = ReadTextReply(reply);
    return true;
}

// Stops at the first zero byte or at the end of the reply, so a terminator is not required: O, K,
// 0, x gives "OK".
std::string CDizudeFileTransfer::ReadTextReply(const std::vector<uint8_t>& reply) {
    if (reply.empty())
        return {};
    const auto* chars = reinterpret_cast<const char*>(reply.data());
    return std::string(chars, strnlen(chars, reply.size()));
}
