// The texts of the client's local command port (TCP 5111 on the loopback address): what form a
// slot's text has and the fields of each form. The forms carry no terminator, so a text that is
// still arriving may look like a shorter command; the caller says whether the text has ended (the
// peer closed, no byte came for a while, or it reached kCommandTextEndLength) and only then are
// the unterminated forms taken. The field positions are those the command launcher writes.
//
// The port listens on the loopback address, which a web page in a browser of this station can
// reach too: a command counts only at the start of a slot's text, and a text that begins as an
// HTTP request is refused whole (its connection is closed), so a request whose body carries a
// command never drives the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cmdport {

inline constexpr uint16_t kCommandPort = 5111;

// "find," and "fdip,": the word, the moment (22 characters: year, month, day, hour, minute, second
// and camera, comma-separated), a comma, the thousandths (3), a comma, the option (1), a comma, the
// site ID ("find,") or the site's address ("fdip,").
inline constexpr size_t kWordLength = 5;
inline constexpr size_t kMomentAt = 5;
inline constexpr size_t kMomentLength = 22;
inline constexpr size_t kThousandthsAt = 28;
inline constexpr size_t kThousandthsLength = 3;
inline constexpr size_t kOptionAt = 32;
inline constexpr size_t kSiteAt = 34;
inline constexpr size_t kFindMinLength = 35;
inline constexpr size_t kFindUsedLength = 41;
inline constexpr size_t kFdipMinLength = 35;
inline constexpr size_t kFdipMaxLength = 135;
// "view,<site ID>": 1 to 7 characters of site ID.
inline constexpr size_t kViewMaxLength = 12;
// The time-jump text of 30 characters ("history," and the moment), and the text-data form: such a
// text, any one character, then the text-data site id, optionally a comma and the thousandths.
inline constexpr size_t kTimeJumpLength = 30;
inline constexpr size_t kQtxIdAt = 31;
inline constexpr size_t kQtxMinLength = 31;
inline constexpr size_t kQtxMaxLength = 54;
// A text longer than this is dropped unread.
inline constexpr size_t kMaxSlotText = 500;
// A text this long is taken as whole: no form is longer.
inline constexpr size_t kCommandTextEndLength = kFdipMaxLength;
// Site IDs are at most this many characters; a longer one names no site.
inline constexpr size_t kMaxSiteIdLength = 7;

enum class Form {
    Keep,     // more may come: the text stays in the slot
    Drop,     // consumed without action
    ViewCam,  // <cmd>...<cmd_type>viewcam</cmd_type>: siteId and cameraMask
    View,     // "view,": siteId
    Find,     // "find,": the text cut to its used length
    Fdip,     // "fdip,"
    TimeJump, // 30 characters
    Qtx,      // 31 to 54 characters
};

struct ParsedCommand {
    Form form = Form::Keep;
    std::string siteId;      // ViewCam, View (empty: nothing to do)
    uint16_t cameraMask = 0; // ViewCam: bit i for camera i + 1
    std::string text;        // Find (cut to 41), Fdip, TimeJump, Qtx: the whole command
};

// Whether the text begins as an HTTP request does (a method word and a space). Its connection is
// refused: no command of the port begins so.
bool IsHttpRequest(std::string_view text);

// Classifies a slot's text (already trimmed of spaces at both ends). ended: no more bytes will be
// added to it (see the header's note). Keep means the text stays; every other form consumes it.
ParsedCommand ParseCommandText(std::string_view text, bool ended);

// The fields of "find," and "fdip,": false when the length is outside the form's range.
struct PlaybackFields {
    std::string moment;  // 22 characters
    int thousandths = 0; // 0..999
    char option = 0;     // 'n': one frame forward, 'p': play; 0 when blank
    std::string site;    // "find,": the site ID; "fdip,": the address
};
bool ParseFindFields(std::string_view text, PlaybackFields& out);
bool ParseFdipFields(std::string_view text, PlaybackFields& out);

// The text-data form: the id (empty when none) and the thousandths; false outside 31..54.
struct QtxFields {
    std::string timeJump; // the first 30 characters
    std::string qtxId;
    int thousandths = 0;
};
bool ParseQtxFields(std::string_view text, QtxFields& out);

// Thousandths from their text: trimmed of blanks; 1 to 3 characters read as a leading decimal
// number (letters give 0); empty, longer or outside 0..999 gives 0.
int ParseThousandths(std::string_view text);

// The 30-character time-jump text of a "find," or "fdip," moment: "history," and the moment.
std::string TimeJumpTextOf(std::string_view moment);

// Trims spaces (only the space character) from both ends.
std::string_view TrimSpaces(std::string_view text);

} // namespace cmdport
