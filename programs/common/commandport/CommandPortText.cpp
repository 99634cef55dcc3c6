#include "programs/common/commandport/CommandPortText.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace cmdport {

namespace {

constexpr std::string_view kCmdOpen = "<cmd>";
constexpr std::string_view kCmdClose = "</cmd>";
constexpr std::string_view kTypeOpen = "<cmd_type>";
constexpr std::string_view kTypeClose = "</cmd_type>";
constexpr std::string_view kServerOpen = "<server_id>";
constexpr std::string_view kServerClose = "</server_id>";
constexpr std::string_view kCamsOpen = "<cam_list>";
constexpr std::string_view kCamsClose = "</cam_list>";
constexpr std::string_view kViewCam = "viewcam";
constexpr std::string_view kHistory = "history,";
constexpr size_t kCameras = 16;
constexpr size_t kAny = std::numeric_limits<size_t>::max();

// The methods an HTTP request line begins with, each followed by a space. No command of the port
// begins so: its words are lower case and end in a comma, and a time jump begins "history,".
constexpr std::string_view kHttpMethods[] = {"GET ",     "POST ",  "PUT ",     "HEAD ", "DELETE ",
                                             "OPTIONS ", "PATCH ", "CONNECT ", "TRACE "};

// The unterminated forms in the order they are tried: a prefix (empty: any text) and the length
// range that takes the text. A "view," text of another length is consumed without action.
struct Rule {
    std::string_view prefix;
    size_t minLength;
    size_t maxLength;
    Form form;
};
constexpr Rule kRules[] = {
    {"view,", kWordLength, kAny, Form::View},      {"find,", kWordLength, kAny, Form::Find},
    {"fdip,", kWordLength, kAny, Form::Fdip},      {"", kTimeJumpLength, kTimeJumpLength, Form::TimeJump},
    {"", kQtxMinLength, kQtxMaxLength, Form::Qtx}, {"", kMaxSlotText + 1, kAny, Form::Drop},
};

// The text between open and close, both searched from the start; false when either is missing or
// they are out of order.
bool Between(std::string_view text, std::string_view open, std::string_view close, std::string_view& out) {
    const size_t a = text.find(open);
    const size_t b = text.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + open.size())
        return false;
    out = text.substr(a + open.size(), b - a - open.size());
    return true;
}

ParsedCommand ParseTagged(std::string_view text) {
    ParsedCommand parsed;
    if (text.find(kCmdClose) == std::string_view::npos || text.find(kTypeOpen) == std::string_view::npos ||
        text.find(kTypeClose) == std::string_view::npos)
        return parsed; // more may come
    parsed.form = Form::Drop;
    std::string_view type, server, cams;
    if (!Between(text, kTypeOpen, kTypeClose, type) || type != kViewCam ||
        !Between(text, kServerOpen, kServerClose, server) || !Between(text, kCamsOpen, kCamsClose, cams))
        return parsed;
    parsed.form = Form::ViewCam;
    // A longer server id names no site: the command then does nothing.
    if (server.size() <= kMaxSiteIdLength)
        parsed.siteId = std::string(server);
    for (size_t i = 0; i < std::min(kCameras, cams.size()); ++i)
        if (cams[i] == '1')
            parsed.cameraMask = static_cast<uint16_t>(parsed.cameraMask | (1u << i));
    return parsed;
}

bool ParsePlayback(std::string_view text, size_t minLength, size_t maxLength, PlaybackFields& out) {
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    out.moment = std::string(text.substr(kMomentAt, kMomentLength));
    out.thousandths = ParseThousandths(text.substr(kThousandthsAt, kThousandthsLength));
    const std::string_view option = TrimSpaces(text.substr(kOptionAt, 1));
    out.option = option.empty() ? 0 : option[0];
    out.site = std::string(text.substr(kSiteAt));
    return true;
}

} // namespace

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

bool IsHttpRequest(std::string_view text) {
    for (const std::string_view method : kHttpMethods)
        if (text.substr(0, method.size()) == method)
            return true;
    return false;
}

ParsedCommand ParseCommandText(std::string_view text, bool ended) {
    if (text.size() > kMaxSlotText)
        return ParsedCommand{Form::Drop, {}, 0, {}};
    // The tagged form counts only at the start of the text; a tag further in is no command and
    // the text carrying it is dropped, whatever its length.
    if (text.substr(0, kCmdOpen.size()) == kCmdOpen)
        return ParseTagged(text);
    if (text.find(kCmdOpen) != std::string_view::npos)
        return ParsedCommand{Form::Drop, {}, 0, {}};
    // Without a terminator a text is taken only once it has ended or cannot grow into another form.
    if (!ended && text.size() < kCommandTextEndLength)
        return ParsedCommand{};
    for (const Rule& rule : kRules) {
        if (text.size() < rule.minLength || text.size() > rule.maxLength ||
            text.substr(0, rule.prefix.size()) != rule.prefix)
            continue;
        ParsedCommand parsed;
        parsed.form = rule.form;
        switch (rule.form) {
        case Form::View:
            if (text.size() > kWordLength && text.size() <= kViewMaxLength)
                parsed.siteId = std::string(text.substr(kWordLength));
            break;
        case Form::Find:
            parsed.text = std::string(text.substr(0, kFindUsedLength));
            break;
        case Form::Fdip:
        case Form::TimeJump:
        case Form::Qtx:
            parsed.text = std::string(text);
            break;
        default:
            break;
        }
        return parsed;
    }
    return ParsedCommand{};
}

bool ParseFindFields(std::string_view text, PlaybackFields& out) {
    return ParsePlayback(text.substr(0, kFindUsedLength), kFindMinLength, kFindUsedLength, out);
}

bool ParseFdipFields(std::string_view text, PlaybackFields& out) {
    return ParsePlayback(text, kFdipMinLength, kFdipMaxLength, out);
}

bool ParseQtxFields(std::string_view text, QtxFields& out) {
    if (text.size() < kQtxMinLength || text.size() > kQtxMaxLength)
        return false;
    out.timeJump = std::string(text.substr(0, kTimeJumpLength));
    const std::string_view tail = text.substr(kQtxIdAt);
    const size_t comma = tail.find(',');
    out.qtxId = std::string(TrimSpaces(tail.substr(0, comma)));
    out.thousandths = comma == std::string_view::npos ? 0 : ParseThousandths(tail.substr(comma + 1));
    return true;
}

int ParseThousandths(std::string_view text) {
    text = TrimSpaces(text);
    if (text.empty() || text.size() > kThousandthsLength)
        return 0;
    int value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
    }
    // A sign is no digit: "-12" reads as 0, which is in range.
    return value >= 0 && value <= 999 ? value : 0;
}

std::string TimeJumpTextOf(std::string_view moment) {
    return std::string(kHistory) + std::string(moment);
}

} // namespace cmdport
