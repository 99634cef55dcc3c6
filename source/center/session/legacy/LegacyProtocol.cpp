/*
 * Builds the commands sent to the older sites and turns the bytes and texts they send back into
 * checked values. The header functions take a bare pointer and no length, so the caller must hold
 * the whole header before calling. The judging functions start from a refusing result and mark it
 * good only once their checks have passed, so an early return is a refusal. A site event takes a
 * similar path: its text is matched to a word, its fields are checked, and its kind is set last.
 * No state is kept between calls.
 */
#include "source/center/session/legacy/LegacyProtocol.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileLookup.h"

#include <array>
#include <cstring>
#include <ctime>

namespace legacy {
namespace {

constexpr std::array<uint16_t, 7> kAnswerCodes{3, 4, 7, 8, 16, 100, 101};

// The words that say no file follows, per transfer kind.
struct NoFileWords {
    int kind;
    // An unused place is null and must be tested before the comparison, since a std::string cannot
    // be compared with a null pointer.
    std::array<const char*, 2> words;
};
// The upload kind has no such words, so a header named "NO_FILE" is judged there like an ordinary
// file name.
constexpr std::array kNoFileWords{
    NoFileWords{kKindConfig, {"NO_FILE", nullptr}}, NoFileWords{kKindPicture, {"NO_CAP", "OK"}},
    NoFileWords{kKindIndex, {"NO_INDEX", nullptr}}, NoFileWords{kKindCodec, {"NO_FILE", nullptr}},
    NoFileWords{kKindUpload, {nullptr, nullptr}},
};

// Says nothing of the length: "12" cut from a four-digit field passes, so callers check the size
// as well.
bool AllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Has no overflow check. The callers here pass at most nine digits, and 999999999 still fits an
// int.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool IsFlag(char c) {
    return c == '0' || c == '1';
}

bool StartsWith(std::string_view text, std::string_view word) {
    return text.substr(0, word.size()) == word;
}

} // namespace

std::optional<std::string> BuildCommand(uint16_t command, uint16_t param, std::string_view text,
                                        uint16_t extra) {
    // 256 - 8 leaves 248 bytes of text, a length that also fits the 16-bit length field.
    if (text.size() > kMaxCommandText)
        return std::nullopt;
    uint8_t block[kCommandBlock] = {};
    const uint16_t words[4] = {command, param, static_cast<uint16_t>(text.size()), extra};
    // Low byte first, whatever the host's order: a param of 5000 (0x1388) leaves as 88 13.
    for (size_t i = 0; i < 4; ++i) {
        block[i * 2] = static_cast<uint8_t>(words[i]);
        block[i * 2 + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    std::memcpy(block + sizeof(tagLAN_COMMAND_HEADER), text.data(), text.size());
    // Built from pointer and length because the header holds zero bytes; a text of 3 bytes gives a
    // string of 11.
    return std::string(reinterpret_cast<const char*>(block), sizeof(tagLAN_COMMAND_HEADER) + text.size());
}

tagLAN_COMMAND_HEADER ReadCommandHeader(const uint8_t* bytes) {
    return {plat::ReadLe16(bytes), plat::ReadLe16(bytes + 2), plat::ReadLe16(bytes + 4),
            plat::ReadLe16(bytes + 6)};
}

bool IsAnswerCode(uint16_t code) {
    for (const uint16_t answer : kAnswerCodes)
        if (answer == code)
            return true;
    return false;
}

tagLAN_ACK_HEADER ReadAckHeader(const uint8_t* bytes) {
    return {plat::ReadLe16(bytes), plat::ReadLe16(bytes + 2)};
}

// A name that fills its field has no terminator, so the search for one stops at the bound.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

DataHeaderVerdict JudgeDataHeader(const uint8_t* bytes, int transferKind) {
    DataHeaderVerdict verdict;
    // Read as signed: FF FF FF FF becomes -1 and is refused below as negative.
    verdict.size = static_cast<int32_t>(plat::ReadLe32(bytes));
    const std::string name = FieldText(reinterpret_cast<const char*>(bytes + 4), 32);
    // The words are looked for before the size is judged, so a "no file" answer counts whatever
    // size it carries.
    for (const NoFileWords& entry : kNoFileWords) {
        if (entry.kind != transferKind)
            continue;
        for (const char* word : entry.words) {
            if (word && name == word) {
                verdict.kind = DataHeaderVerdict::kNoFile;
                return verdict;
            }
        }
    }
    if (verdict.size < 0 || verdict.size > kMaxDataFileBytes)
        return verdict; // kBad
    // The name becomes a file in a folder of ours: a plain name only.
    if (!plat::SafeJoin("/", name))
        return verdict;
    verdict.kind = DataHeaderVerdict::kFile;
    verdict.name = name;
    return verdict;
}

ScreenHeaderVerdict JudgeScreenHeader(const uint8_t* bytes) {
    ScreenHeaderVerdict verdict;
    const int count = plat::ReadLe16(bytes);
    // Must come before the loop, which fills arrays of 16 entries and reads offsets that exist
    // only for 16 pictures.
    if (count > kLanMaxScreenPictures)
        return verdict;
    for (int i = 0; i < count; ++i) {
        // For the second picture (i = 1) the size is at 4 + 4 = 8 and the name at 68 + 32 = 100.
        const uint32_t size = plat::ReadLe32(bytes + offsetof(tagLAN_SCREEN_HEADER, adwSize) + 4 * i);
        const std::string name = FieldText(
            reinterpret_cast<const char*>(bytes + offsetof(tagLAN_SCREEN_HEADER, aszName) + 32 * i), 32);
        // One bad entry refuses the whole header. Entries before it are already filled in, so a
        // caller must go by ok, not by the arrays.
        if (size > kMaxScreenPictureBytes || !plat::SafeJoin("/", name))
            return verdict;
        verdict.sizes[i] = size;
        verdict.names[i] = name;
    }
    verdict.count = count;
    verdict.ok = true;
    return verdict;
}

int LoginNumber(std::string_view password, int month) {
    int value = 0;
    // Ten digits could overflow an int, so a longer password counts as 0, just as a text does.
    // "1234" in May gives 1234 + 5 + 1357 = 2596.
    if (AllDigits(password) && password.size() <= 9)
        value = Number(password);
    return value + month + kLoginAddend;
}

std::string DateFolderName(std::chrono::system_clock::time_point now) {
    // Local time, so the folder changes at local midnight; localtime_r fills our own struct
    // instead of one shared between threads.
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

SiteEvent ParseSiteEvent(std::string_view text) {
    SiteEvent event;
    // The prefix is optional: "SITE_SEN05" and "SEN05" give the same event.
    if (StartsWith(text, "SITE_"))
        text.remove_prefix(5);
    struct Word {
        std::string_view word;
        SiteEvent::Kind kind;
    };
    // The first match wins. No word here begins another, so the order is free; a new word that
    // extends one of these must stand before it.
    static constexpr std::array kWords{
        Word{"CONTI", SiteEvent::kContinue},   Word{"BSANG", SiteEvent::kAlarm},
        Word{"DOORS", SiteEvent::kAlarm},      Word{"POWER", SiteEvent::kAlarm},
        Word{"ADATA", SiteEvent::kInputs},     Word{"VERSION", SiteEvent::kVersion},
        Word{"PTCON", SiteEvent::kPtz},        Word{"SEN", SiteEvent::kMessage},
        Word{"NO_CAP", SiteEvent::kNoCapture}, Word{"SNDKIL", SiteEvent::kStop},
    };
    for (const Word& word : kWords) {
        if (!StartsWith(text, word.word))
            continue;
        const std::string_view rest = text.substr(word.word.size());
        event.word = std::string(word.word);
        switch (word.kind) {
        case SiteEvent::kAlarm:
            // Taken unchecked and perhaps shorter than 7 characters; SiteFolderFor judges it
            // before it names a folder.
            event.siteCode = std::string(rest.substr(0, 7));
            break;
        case SiteEvent::kInputs: {
            // A malformed event returns a fresh one, kind kNone, so the word already stored does
            // not leak out.
            if (rest.size() < 8)
                return {};
            // The first character is bit 0: "10100000" gives 1 + 4 = 5.
            for (int i = 0; i < 8; ++i) {
                if (!IsFlag(rest[static_cast<size_t>(i)]))
                    return {};
                if (rest[static_cast<size_t>(i)] == '1')
                    event.flags = static_cast<uint8_t>(event.flags | 1u << i);
            }
            // The version is optional, and a malformed one does not refuse the inputs. With
            // "10000000VERSION0123" the word is at 8, the size 19 is just 8 + 11, and the version
            // is 123.
            const size_t at = rest.find("VERSION", 8);
            if (at != std::string_view::npos && AllDigits(rest.substr(at + 7, 4)) && rest.size() >= at + 11) {
                event.hasVersion = true;
                event.version = Number(rest.substr(at + 7, 4));
            }
            break;
        }
        case SiteEvent::kVersion:
            if (rest.size() < 4 || !AllDigits(rest.substr(0, 4)))
                return {};
            event.number = Number(rest.substr(0, 4));
            break;
        case SiteEvent::kPtz:
            // "PTCON031010" gives camera 3, flag text "1010" and flags 1 + 4 = 5.
            if (rest.size() < 6 || !AllDigits(rest.substr(0, 2)))
                return {};
            event.camera = Number(rest.substr(0, 2));
            event.flagText = std::string(rest.substr(2, 4));
            for (int i = 0; i < 4; ++i) {
                if (!IsFlag(event.flagText[static_cast<size_t>(i)]))
                    return {};
                if (event.flagText[static_cast<size_t>(i)] == '1')
                    event.flags = static_cast<uint8_t>(event.flags | 1u << i);
            }
            break;
        case SiteEvent::kMessage:
            if (rest.size() < 2 || !AllDigits(rest.substr(0, 2)))
                return {};
            event.number = Number(rest.substr(0, 2));
            break;
        case SiteEvent::kNoCapture:
            if (rest.size() < 2 || !AllDigits(rest.substr(0, 2)))
                return {};
            event.camera = Number(rest.substr(0, 2));
            // Fewer than 19 characters are taken as they are; only the camera digits are required.
            event.text = std::string(rest.substr(2, 19));
            break;
        default:
            break;
        }
        event.kind = word.kind;
        return event;
    }
    return event;
}

std::optional<std::filesystem::path> SiteFolderFor(const std::filesystem::path& base,
                                                   std::string_view siteCode) {
    // Trailing blanks pad a short code on the line.
    while (!siteCode.empty() && (siteCode.back() == ' ' || siteCode.back() == '\0'))
        siteCode.remove_suffix(1);
    // The cast keeps bytes from 0x80 up: as a signed char they would be negative and be refused as
    // control characters.
    for (const char c : siteCode)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    return plat::SafeJoin(base, siteCode);
}

} // namespace legacy
