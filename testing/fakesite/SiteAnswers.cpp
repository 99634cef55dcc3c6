/*
 * Turns a client's request frame into the reply frames of the site, from the files in the state's
 * folder and from its recorded store. AnswerFileRequest and AnswerIndexRequest return whether the
 * code is theirs, not whether the request succeeded: a failure is a reply of its own, or no reply
 * at all for a refused upload. File names from the client are checked before they are joined to
 * the folder. The index answers check the body's length, decode its words and leave the lookup and
 * the reply's layout to RecordedStore.
 */
#include "testing/fakesite/SiteAnswers.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/session/FileTransferPaths.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/TextParams.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/fakesite/RecordedStore.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fakesite {
namespace {

constexpr size_t kPtzSpecSize = 2432;

// Gives 0 when the four bytes are not all there. Where 0 is also a valid value, such as camera 0,
// the caller has to check the length itself.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v = 0;
    if (bytes.size() >= at + 4)
        std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The name a request body carries, up to its NUL.
std::string NameOf(const ReceivedFrame& frame) {
    // The body need not end in a NUL; strnlen stops at its size, so an unterminated name is taken
    // whole.
    const auto* text = reinterpret_cast<const char*>(frame.binary.data());
    return frame.binary.empty() ? std::string() : std::string(text, strnlen(text, frame.binary.size()));
}

// The file of the site's folder that a name from the client names; false when there is no
// folder, the name would lead out of it, or the file is missing.
bool ReadSiteFile(const SiteState& state, const std::string& name, std::vector<uint8_t>& bytes) {
    // An empty folder setting means that the site has no files. The name is checked before
    // ResolveBelow joins it to the folder.
    if (state.filesFolder.empty() || !IsSafeRelativeName(name))
        return false;
    std::ifstream in(plat::ResolveBelow(state.filesFolder, name), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The site keeps each day of its log in the folder of its month: "lg15012004.log" lies in
// "January2004.logs". The relative path of a day file's name, or empty for any other name.
std::string DayLogPath(std::string_view name) {
    static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
    const auto digits = [&](size_t at, size_t count) {
        for (size_t i = at; i < at + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    // The length is tested first, because the fixed positions read after it exist only in a name
    // of 14 characters: two letters, eight digits and the extension. Letter case does not matter.
    if (name.size() != 14 || !plat::EqualsNoCase(name.substr(0, 2), "lg") || !digits(2, 8) ||
        !plat::EqualsNoCase(name.substr(10), ".log"))
        return {};
    // The digits are day, month and year, so the month is at 4 and 5: "lg03122005.log" gives 12
    // and the path "December2005.logs/lg03122005.log". The range check keeps the table index
    // within 0 to 11; the day is not checked.
    const int month = (name[4] - '0') * 10 + (name[5] - '0');
    if (month < 1 || month > 12)
        return {};
    return std::string(kMonths[month - 1]) + std::string(name.substr(6, 4)) + ".logs/" + std::string(name);
}

// Exactly one reply either way: the file's bytes, or the bare failure code, which differs between
// the groups of requests.
std::vector<SiteReply> FileOr(const SiteState& state, const std::string& name, int32_t failure) {
    std::vector<uint8_t> bytes;
    if (!ReadSiteFile(state, name, bytes))
        return {{failure, {}, {}}};
    return {{SVC_FILE_DATA, {}, std::move(bytes)}};
}

std::vector<SiteReply> FileOr(const SiteState& state, const ReceivedFrame& frame, int32_t failure) {
    return FileOr(state, NameOf(frame), failure);
}

std::vector<SiteReply> StoreUpload(const SiteState& state, const ReceivedFrame& frame) {
    CTextParams params;
    // The parameters end at the first NUL of the text; without one, find returns npos and substr
    // takes the whole text.
    params.FromText(frame.text.substr(0, frame.text.find('\0')));
    std::string name;
    // An upload must be a plain file name, a narrower rule than the relative paths that reading
    // accepts. A refused upload gets an empty list, which is silence, not a failure code.
    if (state.filesFolder.empty() || !params.GetValue("FN", name) || !IsPlainFileName(name))
        return {};
    const std::string_view bytes(reinterpret_cast<const char*>(frame.binary.data()), frame.binary.size());
    // A day of the log (sent back with a comment added) goes back into its month folder.
    const std::string dayLog = DayLogPath(name);
    if (!plat::ReplaceFileContents(plat::ResolveBelow(state.filesFolder, dayLog.empty() ? name : dayLog),
                                   bytes, 0600))
        return {};
    return {{SVC_FILE_PUT_OK, {}, {}}};
}

} // namespace

// True with empty replies is possible and means that the request was recognised but gets no
// answer. For a foreign code replies is left untouched, so the caller can try another handler.
bool AnswerFileRequest(const SiteState& state, const ReceivedFrame& frame, std::vector<SiteReply>& replies) {
    switch (frame.code) {
    case SVC_FILE_GET:
    case SVC_FILE_GET_EX:
    case SVC_FILE_LOG_LIST_GET:
        replies = FileOr(state, frame, SVC_FILE_FAIL);
        return true;
    case SVC_FILE_LOG_GET: {
        // A day of the log lies in its month folder; any other name is looked for at the top.
        const std::string path = DayLogPath(NameOf(frame));
        replies = FileOr(state, path.empty() ? NameOf(frame) : path, SVC_FILE_FAIL);
        return true;
    }
    case SVC_FILE_DATA_GET:
    case SVC_FILE_TEXT_QUERY:
    case SVC_FILE_QTX_GET:
    case SVC_FILE_QTX_PACKAGE_GET:
        replies = FileOr(state, frame, SVC_FILE_DATA_FAIL);
        return true;
    case SVC_FILE_PUT:
    case SVC_FILE_PUT_RAW:
        replies = StoreUpload(state, frame);
        return true;
    case SVC_PTZ_SPEC_REQ: {
        std::vector<uint8_t> spec;
        if (!ReadSiteFile(state, "Ptzspec.dat", spec)) {
            // Without a file the table is a fixed pattern, the same on each run: 2432 bytes are 16
            // runs of the values 0 to 151. A file that is present is sent at whatever length it
            // has.
            spec.resize(kPtzSpecSize);
            for (size_t i = 0; i < spec.size(); ++i)
                spec[i] = static_cast<uint8_t>(i % 152);
        }
        replies = {{SVC_PTZ_SPEC, {}, std::move(spec)}};
        return true;
    }
    case SVC_PTZ_LEVELS_REQ: {
        std::vector<uint8_t> levels(16);
        // Copies 16 bytes, so cameraLevels must hold at least that many.
        std::memcpy(levels.data(), state.cameraLevels.data(), levels.size());
        replies = {{SVC_PTZ_LEVELS, {}, std::move(levels)}};
        return true;
    }
    default:
        return false;
    }
}

// Reads the name as StoreUpload does, so both agree on which uploads have a usable one. The name
// comes without the month folder of a log day, and it does not show that the file was stored.
std::string UploadedFileName(const ReceivedFrame& frame) {
    if (frame.code != SVC_FILE_PUT && frame.code != SVC_FILE_PUT_RAW)
        return {};
    CTextParams params;
    params.FromText(frame.text.substr(0, frame.text.find('\0')));
    std::string name;
    return params.GetValue("FN", name) && IsPlainFileName(name) ? name : std::string();
}

std::vector<SiteReply> AnswerStillRequest(const SiteState& state, bool firstGeneration,
                                          const ReceivedFrame& frame) {
    const int32_t camera = IntAt(frame.binary, 0);
    int width = state.liveWidth;
    int height = state.liveHeight;
    std::vector<uint8_t> capture;
    if (state.stillsAtCaptureSize && ReadSiteFile(state, "Capture.dat", capture)) {
        // Width and height are the words at bytes 4 and 8. A file too short for them yields 0,
        // which fails the range test and leaves the live size in force.
        const int32_t w = IntAt(capture, 4);
        const int32_t h = IntAt(capture, 8);
        if (w >= 16 && w <= 2048 && h >= 16 && h <= 2048) {
            width = w;
            height = h;
        }
    }
    const auto pictures = PictureCycle::Get(width, height);
    // The length test matters beside the camera range: an empty body reads as camera 0 and would
    // otherwise get a picture.
    if (state.stillRefused || camera < 0 || camera >= 16 || frame.binary.size() < 4 || !pictures)
        return {{SVC_STILL_NONE, {}, {}}};
    return {{SVC_STILL_FRAME,
             {},
             MakeStoredFrame(pictures->At(0), camera, CVTime::GetTickCount(), 0, firstGeneration)}};
}

bool AnswerIndexRequest(const SiteState& state, bool firstGeneration, const ReceivedFrame& frame,
                        std::vector<SiteReply>& replies) {
    const std::vector<uint8_t>& b = frame.binary;
    const RecordedStore* store = state.store.get();
    std::vector<uint8_t> reply;
    // Stays false for a missing store, a short body or a failed lookup, which share the one
    // failure reply at the end. The && chains put the store and length tests first, so nothing is
    // decoded from a body that is too short.
    bool answered = false;
    // Times in a request: GMT seconds from a first-generation client, else a day and hundredths.
    const size_t timeWords = firstGeneration ? 1 : 2;
    const auto timeAt = [&](size_t at) {
        return firstGeneration ? RecordedStore::FromGmtSeconds(static_cast<uint32_t>(IntAt(b, at)))
                               : CVTime(IntAt(b, at), IntAt(b, at + 4));
    };
    int32_t code = 0;
    switch (frame.code) {
    case SVC_INDEX_BOX_HEADER_REQ:
        code = SVC_INDEX_BOX_HEADER;
        answered = store && b.size() >= 4 && store->BoxHeader(IntAt(b, 0), firstGeneration, reply);
        break;
    case SVC_INDEX_FRAME_REQ:
        code = SVC_INDEX_FRAME;
        answered = store && b.size() >= 12 &&
                   store->Frame(IntAt(b, 0), IntAt(b, 4), IntAt(b, 8), firstGeneration, reply);
        break;
    case SVC_INDEX_BOX_INDEX_REQ:
        code = SVC_INDEX_BOX_INDEX;
        answered = store && b.size() >= 12 &&
                   store->Records(IntAt(b, 0), IntAt(b, 4), IntAt(b, 8), firstGeneration, reply);
        break;
    case SVC_INDEX_FRAME_ID_REQ:
        code = SVC_INDEX_FRAME_ID;
        // The direction follows the time, so its place depends on the generation: byte 4 of at
        // least 12 for the first, byte 8 of at least 16 for the newer. Non-zero searches forward.
        answered = store && b.size() >= 4 * (timeWords + 2) &&
                   store->FrameAt(timeAt(0), IntAt(b, 4 * timeWords) != 0, firstGeneration, reply);
        break;
    case SVC_INDEX_NUMBER_REQ:
        code = SVC_INDEX_NUMBER;
        // The kind follows the time in the same way, which makes the shortest body 8 or 12 bytes.
        answered = store && b.size() >= 4 * (timeWords + 1) &&
                   store->IndexNumber(timeAt(0), IntAt(b, 4 * timeWords), reply);
        break;
    case SVC_INDEX_DAY_MAP_REQ:
        code = SVC_INDEX_DAY_MAP;
        // The day's start is a day and hundredths here in both generations, so timeAt is not used.
        answered = store && b.size() >= 8 && store->DayMap(CVTime(IntAt(b, 0), IntAt(b, 4)), reply);
        break;
    default:
        return false;
    }
    replies.clear();
    if (answered)
        replies.push_back({code, {}, std::move(reply)});
    else
        replies.push_back({SVC_INDEX_FAIL, {}, {}});
    return true;
}

} // namespace fakesite
