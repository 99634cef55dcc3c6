// The video compressors of AVI exports: one table from the names operators choose (the friendly
// names the station's dialogs, the init records and the backup server's compressor list carry) to
// the libavcodec encoders that stand for them, with the four-character code each writes into the
// AVI. Both the engine's local export and the backup server's maker look names up here, and the
// server lists its compressors from here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::media {

struct CompressorEntry {
    const char* friendlyName; // as operators see and choose it
    const char* encoder;      // libavcodec encoder name
    uint32_t fourcc;          // the handler code the AVI carries ('MSVC' for Microsoft Video 1)
};

class CompressorTable {
public:
    // The name of the compressor that stands for the system's built-in AVI compressor.
    static constexpr std::string_view kMicrosoftVideo1 = "Microsoft Video 1";
    // Test picture of the server's list: only compressors that take it are offered.
    static constexpr int kTestWidth = 320;
    static constexpr int kTestHeight = 240;
    // The server lists at most this many.
    static constexpr size_t kMaxListed = 100;

    static std::span<const CompressorEntry> Entries();
    // The row whose friendly name equals the name exactly; null when none does.
    static const CompressorEntry* Find(std::string_view friendlyName);
    // The row a graph uses: with the built-in-compressor flag set, "Microsoft Video 1" is matched
    // ignoring case (the built-in compressor is taken by that name); otherwise exactly.
    static const CompressorEntry* FindForGraph(std::string_view friendlyName, bool builtInFlag);
    // True when this machine's libavcodec has the row's encoder and it opens for a picture of the
    // size (width and height of the AVI).
    static bool IsUsable(const CompressorEntry& entry, int width, int height);
    // The compressors the backup server offers: rows whose encoder opens for the test picture and
    // whose name holds "MPEG", "MPG", "Microsoft" or "DivX" (case as written), in table order, at
    // most kMaxListed, each name shorter than 256 bytes.
    static std::vector<std::string> ListVideoCompressors();
};

} // namespace plat::media
