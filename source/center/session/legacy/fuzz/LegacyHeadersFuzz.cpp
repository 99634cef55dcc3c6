// Fuzz target: what an older site sends: acknowledgement headers, data-port headers of every
// transfer kind, current-screen headers and event texts. The first byte picks the reader; every
// name a reader accepts must be one plain file name.
#include "platform/base/FileLookup.h"
#include "source/center/session/legacy/LegacyProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ends the run when a name the reader accepted is more than one path component. The slash and dot
// tests stand beside SafeJoin, so "a/b" traps whatever SafeJoin makes of it.
void CheckPlain(const std::string& name) {
    if (!plat::SafeJoin("/x", name) || name.find('/') != std::string::npos || name == ".." || name == ".")
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The size is at least 1 here, so a one-byte input gives an empty vector and still reaches its
    // reader.
    std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 4) {
    case 0: {
        // Brings the input to exactly one header: longer input is cut and shorter input is filled
        // with zeros, so the reader always has a full header to read.
        bytes.resize(sizeof(tagLAN_ACK_HEADER));
        const tagLAN_ACK_HEADER header = legacy::ReadAckHeader(bytes.data());
        // Works one way only: a code accepted outside this list traps, while a listed code that is
        // refused passes.
        if (legacy::IsAnswerCode(header.wCode) && header.wCode != 3 && header.wCode != 4 &&
            header.wCode != 7 && header.wCode != 8 && header.wCode != 16 && header.wCode != 100 &&
            header.wCode != 101)
            __builtin_trap();
        break;
    }
    case 1: {
        bytes.resize(sizeof(tagLAN_DATA_HEADER));
        // The same bytes are judged as every kind in turn, so one input exercises all five sets of
        // rules.
        for (const int kind : {legacy::kKindConfig, legacy::kKindPicture, legacy::kKindUpload,
                               legacy::kKindIndex, legacy::kKindCodec}) {
            const legacy::DataHeaderVerdict verdict = legacy::JudgeDataHeader(bytes.data(), kind);
            if (verdict.kind == legacy::DataHeaderVerdict::kFile) {
                CheckPlain(verdict.name);
                if (verdict.size < 0 || verdict.size > legacy::kMaxDataFileBytes)
                    __builtin_trap();
            }
        }
        break;
    }
    case 2: {
        bytes.resize(sizeof(tagLAN_SCREEN_HEADER));
        const legacy::ScreenHeaderVerdict verdict = legacy::JudgeScreenHeader(bytes.data());
        if (verdict.ok) {
            // Must come before the loop, which uses count as the bound for names and sizes.
            if (verdict.count < 0 || verdict.count > kLanMaxScreenPictures)
                __builtin_trap();
            for (int i = 0; i < verdict.count; ++i) {
                CheckPlain(verdict.names[i]);
                if (verdict.sizes[i] > legacy::kMaxScreenPictureBytes)
                    __builtin_trap();
            }
        }
        break;
    }
    default: {
        const std::string text(bytes.begin(), bytes.end());
        const legacy::SiteEvent event = legacy::ParseSiteEvent(text);
        if (event.kind == legacy::SiteEvent::kAlarm) {
            // No folder is a valid answer for a bad code. A folder that is given must lie directly
            // below "/x".
            if (const auto folder = legacy::SiteFolderFor("/x", event.siteCode))
                if (folder->parent_path() != "/x")
                    __builtin_trap();
        }
        if (event.kind == legacy::SiteEvent::kNoCapture && event.text.size() > 19)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
