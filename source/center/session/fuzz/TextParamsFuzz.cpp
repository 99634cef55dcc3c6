// Text parts as a site sends them. Whatever FromText accepts, ToText writes so that it reads back
// as the same pairs; escaping any bytes and unescaping them gives the same bytes.
#include "source/center/session/TextParams.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (CTextParams::Unescape(CTextParams::Escape(input)) != input)
        std::abort();

    CTextParams params;
    if (params.FromText(input) == 1) {
        std::string text;
        params.ToText(text);
        CTextParams again;
        if (again.FromText(text) != 1 || again.GetCount() != params.GetCount())
            std::abort();
        std::string written;
        again.ToText(written);
        if (written != text)
            std::abort();
        int32_t number = 0;
        params.GetInt("RESULT", number);
    } else if (params.GetCount() != 0) {
        std::abort();
    }
    return 0;
}
