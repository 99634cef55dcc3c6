// Texts as a peer of the local command port sends them: the first byte says whether the text has
// ended, the rest is the slot's text. Every form's fields must come out of any text without
// reading past it, and what the grammar takes must fit the form it names.
#include "programs/common/commandport/CommandPortText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool ended = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const cmdport::ParsedCommand parsed = cmdport::ParseCommandText(cmdport::TrimSpaces(text), ended);
    if (parsed.siteId.size() > cmdport::kMaxSiteIdLength)
        std::abort();
    cmdport::PlaybackFields playback;
    cmdport::QtxFields qtx;
    switch (parsed.form) {
    case cmdport::Form::Find:
        if (!cmdport::ParseFindFields(parsed.text, playback) && parsed.text.size() >= cmdport::kFindMinLength)
            std::abort();
        break;
    case cmdport::Form::Fdip:
        cmdport::ParseFdipFields(parsed.text, playback);
        break;
    case cmdport::Form::Qtx:
        if (!cmdport::ParseQtxFields(parsed.text, qtx))
            std::abort();
        break;
    default:
        break;
    }
    if (playback.thousandths < 0 || playback.thousandths > 999 || qtx.thousandths < 0 ||
        qtx.thousandths > 999)
        std::abort();
    // The field readers on their own, over any text.
    cmdport::ParseFindFields(text, playback);
    cmdport::ParseFdipFields(text, playback);
    cmdport::ParseQtxFields(text, qtx);
    cmdport::ParseThousandths(text);
    return 0;
}
