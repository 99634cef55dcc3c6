// display.dat, the text laid over each camera's video, as the station and a site keep it. The first
// byte picks the capture unit whose defaults fill what the file leaves out, the rest is the file.
// Whatever the bytes, the 16 records are read within their lines, and the file the client writes
// back reads again to the same records.
#include "source/center/setup/TextOverlayConfig.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint32_t unit = data[0] % 2 == 0 ? kWideTextCaptureUnit : 0;
    const auto file = FuzzFolder() / "display.dat";
    if (!WriteInput(file, data + 1, size - 1))
        return 0;
    CTextOverlayConfig config(unit);
    config.m_strFileName = file.string();
    config.Load();
    for (const auto& overlay : config.m_overlay)
        Require(FormatTextOverlayLine(overlay).size() == kTextOverlayLineLength);

    const auto back = FuzzFolder() / "display.back";
    config.m_strFileName = back.string();
    Require(config.Save() == 1);
    CTextOverlayConfig again(unit);
    again.m_strFileName = back.string();
    again.Load();
    Require(std::memcmp(again.m_overlay, config.m_overlay, sizeof config.m_overlay) == 0);
    return 0;
}
