// The command line other software starts the client with to connect at once ("WEB" and four
// fields). Whatever it holds, the parser takes only a line that starts with "WEB" and a blank,
// fills four terminated fields without blanks and leaves the fifth empty, or refuses it with every
// field cleared and the mode untouched; four accepted fields written back the same way parse again
// the same.
#include "source/center/common/WebCommandLine.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using fuzz_support::Require;

bool AllZero(const WebFields& fields) {
    for (const auto& field : fields)
        for (char c : field)
            if (c != '\0')
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    WebFields fields;
    std::memset(fields, 0x5A, sizeof fields);
    bool webMode = false;
    if (!ParseWebCommandLine(line, fields, webMode)) {
        Require(!webMode && AllZero(fields));
        return 0;
    }
    Require(webMode);
    Require(line.starts_with("WEB "));
    Require(fields[kWebFieldCount - 1][0] == '\0');
    std::string again = "WEB";
    bool whole = true;
    for (size_t i = 0; i + 1 < kWebFieldCount; ++i) {
        const size_t length = strnlen(fields[i], kWebFieldSize);
        Require(length < kWebFieldSize);
        Require(std::memchr(fields[i], ' ', length) == nullptr);
        // A field is the text between its blanks; one with a NUL byte in it reads shorter.
        whole = whole && line.find(std::string_view(fields[i], length)) != std::string_view::npos;
        again += ' ';
        again.append(fields[i], length);
    }
    Require(whole);
    WebFields reread;
    bool mode = false;
    Require(ParseWebCommandLine(again, reread, mode) && mode);
    for (size_t i = 0; i < kWebFieldCount; ++i)
        Require(std::strncmp(reread[i], fields[i], kWebFieldSize) == 0);
    return 0;
}
