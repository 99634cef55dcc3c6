// The exchanges of a site session in which the client asks the site for a whole block of data, or
// hands one over, and the asking thread waits for the answer: setup files (download and upload),
// the PTZ table (Ptzspec.dat), camera speed levels, the data files and report databases of the site's
// text-data product (QTX), a text query, and the site's log list and log files. Each sends one
// frame on the control link and blocks until the session thread stores the reply here and signals,
// the site refuses, the wait runs out, or the session closes. One exchange at a time per session.
//
// Downloaded files are written whole to a temporary file beside their place and renamed over it,
// so a failed download leaves the previous copy as it was. Names are looked up ignoring case
// ("etc.dat" replaces an existing "Etc.dat"), and a name that would lead out of its folder is
// refused.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CServiceChannel;
class CServiceManager;

// Transfer kinds of the setup-file operations.
inline constexpr int32_t FILE_KIND_SETUP = 4096; // setup files: 400 and 403; SSYSTEM.DAT behind a header
inline constexpr int32_t FILE_KIND_WHOLE = 8192; // the whole file as the site keeps it: 405 and 406

// The local image of a site's SSYSTEM.DAT fetched as a setup file: a 44-byte header and the
// 420-byte body the site sends. An upload sends 32 bytes from offset 44.
#pragma pack(push, 1)
struct tagSYSTEM_SETUP_FILE {
    char szTitle[32];      // "Varnell System Setup File Ver.2"
    int32_t nFormat;       // always 8192
    uint8_t byReserved[8]; // zero
    uint8_t byBody[420];
};
#pragma pack(pop)
static_assert(sizeof(tagSYSTEM_SETUP_FILE) == 464);
static_assert(offsetof(tagSYSTEM_SETUP_FILE, nFormat) == 32);
static_assert(offsetof(tagSYSTEM_SETUP_FILE, byReserved) == 36);
static_assert(offsetof(tagSYSTEM_SETUP_FILE, byBody) == 44);

// Creates every folder of path up to its last backslash (or slash); failures are ignored. A
// trailing part without a final separator is not created.
void MakeDirectoryPath(std::string_view path);

class CDizudeFileTransfer {
public:
    static constexpr const char* kSystemFileName = "SSYSTEM.DAT";
    static constexpr const char* kSystemFileTitle = "Varnell System Setup File Ver.2";
    static constexpr int32_t kSystemFileFormat = 8192;
    static constexpr size_t kSystemUploadSize = 32;
    static constexpr uint16_t kAllCameras = 0xFFFF;
    static constexpr size_t kCameraLevelsSize = 16;

    // session: the session this transfer belongs to (its QTX ID is asked for).
    explicit CDizudeFileTransfer(CServiceManager* session = nullptr);
    virtual ~CDizudeFileTransfer();
    CDizudeFileTransfer(const CDizudeFileTransfer&) = delete;
    CDizudeFileTransfer& operator=(const CDizudeFileTransfer&) = delete;

    // The session's control link and the event set when the session closes.
    void SetChannel(CServiceChannel* channel, plat::Event* closed = nullptr);

    // Setup file name from the site into folder (400, or 405 for FILE_KIND_WHOLE); 30 s. The
    // local copy is deleted first, so a failed download leaves none.
    bool DownloadFile(std::string_view name, std::string_view folder, int32_t kind);
    // folder + name (folder ends with its separator) to the site (403 for FILE_KIND_SETUP, else
    // 406), waiting up to 30 s for the acceptance 404.
    bool UploadFile(std::string_view folder, std::string_view name, int32_t kind);
    // The PTZ table of all 16 cameras (code 610) into folder + name; 30 s.
    bool DownloadPtzSpec(std::string_view name, std::string_view folder);
    // One step of a camera's speed levels (614/615 and 616/617); no answer is awaited; true.
    bool StepCameraLevelA(uint16_t camera, bool up);
    bool StepCameraLevelB(uint16_t camera, bool up);
    // A camera's levels (612), handed to the main window's PTZ panel; 3 s.
    bool QueryCameraLevels(uint16_t camera);
    // The text-data product's files: the folder argument is replaced by the site's QTX folder.
    bool FetchQtxFile(std::string_view name, std::string_view folder);                   // 422
    bool FetchQtxPackage(std::string_view name, std::string_view folder);                // 423
    bool FetchQtxDatabase(std::string_view name, std::string_view folder, int32_t kind); // 420
    // A text from the site (421): the reply up to its first NUL.
    bool QueryDizudeText(std::string& text, std::string_view name);
    // The site's log list and a log file into folder; 30 s.
    bool FetchLogList(std::string_view name, std::string_view folder); // 435
    bool FetchLogFile(std::string_view name, std::string_view folder); // 436

    // What the exchanges do with the site's reply once it has arrived.
    // A downloaded setup file written into folder (SSYSTEM.DAT of FILE_KIND_SETUP behind its header).
    static bool StoreDownload(std::string_view name, std::string_view folder, int32_t kind,
                              std::vector<uint8_t> reply);
    // A camera's three speed levels; false when the reply is shorter than kCameraLevelsSize.
    static bool ReadCameraLevels(const std::vector<uint8_t>& reply, int32_t levels[3]);
    // A text reply up to its first NUL.
    static std::string ReadTextReply(const std::vector<uint8_t>& reply);
    // Writes the reply as a package into target (a folder ending with its separator), unpacks it
    // next to itself and puts the unpacked "<base>1<ext>" in the place of name (at least 5
    // characters, its last three the package's extension); the package itself is removed.
    static bool StorePackage(const std::string& target, std::string_view name,
                             const std::vector<uint8_t>& reply, std::string_view unpackedExt);

    // Dispatcher entry points (session thread): data (401, 611, 613), a refusal (402, 424) and an
    // upload's acceptance (404).
    void OnReplyData(const uint8_t* body, int32_t length);
    void OnFailure();
    void OnUploadAck();

private:
    enum class Outcome { Completed, Failed };
    // Clears what an earlier exchange left, so that a late answer is not taken for this one.
    void Arm();
    // Sends code with a binary part; false when the link refused it.
    bool Send(int32_t code, const std::vector<uint8_t>& binary, const std::string& text = {});
    // Waits for the completion event (and, with failureEnds, the failure event) at most ms; the
    // reply is handed out on completion.
    bool Wait(uint32_t ms, bool failureEnds, std::vector<uint8_t>* reply);
    // Send the request and wait; true with the reply.
    bool Request(int32_t code, const std::vector<uint8_t>& binary, uint32_t ms, std::vector<uint8_t>& reply);
    bool StepCameraLevel(int32_t code, uint16_t camera);
    bool FetchToFile(int32_t code, std::string_view name, std::string_view folder);
    // The site's QTX folder (root + ID + separator); false, with the operator told, when the site
    // gave no usable ID.
    bool QtxFolder(std::string& folder);

    CServiceManager* const m_pSession;
    plat::Event m_completed{false};
    plat::Event m_failed{false};
    std::atomic<CServiceChannel*> m_pChannel{nullptr};
    std::atomic<plat::Event*> m_pClosed{nullptr};
    plat::CriticalSection m_lock; // guards the reply
    std::vector<uint8_t> m_reply;
};
