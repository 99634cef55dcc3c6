#include "platform/strings/CodePage.h"

#include "platform/strings/ResString.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Languages whose Windows ANSI code page is not the Western one, by the language part of the
// locale name; a country part chooses where a language has two.
struct LanguagePage {
    const char* language;
    const char* page;
};
constexpr LanguagePage kLanguagePages[] = {
    {"zh_TW", "CP950"}, {"zh_HK", "CP950"}, {"zh", "CP936"},  {"ko", "CP949"},  {"ja", "CP932"},
    {"th", "CP874"},    {"ru", "CP1251"},   {"uk", "CP1251"}, {"bg", "CP1251"}, {"sr", "CP1251"},
    {"pl", "CP1250"},   {"cs", "CP1250"},   {"sk", "CP1250"}, {"hu", "CP1250"}, {"ro", "CP1250"},
    {"hr", "CP1250"},   {"sl", "CP1250"},   {"el", "CP1253"}, {"tr", "CP1254"}, {"he", "CP1255"},
    {"ar", "CP1256"},   {"fa", "CP1256"},   {"lt", "CP1257"}, {"lv", "CP1257"}, {"et", "CP1257"},
    {"vi", "CP1258"},
};
constexpr const char* kWesternPage = "CP1252";

std::mutex g_lock;
std::string g_page; // empty: the user's language decides

// The start of the character after the one at pos: a lead byte and its continuation bytes.
size_t NextCharacter(std::string_view text, size_t pos) {
    do
        ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    return pos;
}

bool Known(const std::string& page) {
    iconv_t cd = iconv_open("UTF-8", page.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

} // namespace

std::string CodePageForLanguage(std::string_view code) {
    for (const LanguagePage& entry : kLanguagePages) {
        const std::string_view language = entry.language;
        // A whole match, or the language followed by its country or encoding part.
        if (code.substr(0, language.size()) == language &&
            (code.size() == language.size() || code[language.size()] == '_' || code[language.size()] == '.' ||
             code[language.size()] == '@'))
            return entry.page;
    }
    return kWesternPage;
}

std::string GetAnsiCodePage() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_page.empty())
            return g_page;
    }
    return CodePageForLanguage(GetUserLanguageCode());
}

bool SetAnsiCodePage(std::string_view name) {
    std::string page(name);
    if (!page.empty() && !Known(page))
        return false;
    std::lock_guard<std::mutex> hold(g_lock);
    g_page = std::move(page);
    return true;
}

std::string AnsiToUtf8(std::string_view bytes) {
    std::string out;
    if (bytes.empty())
        return out;
    iconv_t cd = iconv_open("UTF-8", GetAnsiCodePage().c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: plain ASCII passes, everything else is unknown.
        for (char c : bytes)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        return out;
    }
    std::vector<char> in(bytes.begin(), bytes.end());
    char* src = in.data();
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (done != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An unknown byte, or a lead byte whose trail is missing: one '?' for it, then go on.
        out.push_back('?');
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

std::string Utf8ToAnsi(std::string_view text) {
    std::string out;
    if (text.empty())
        return out;
    iconv_t cd = iconv_open(GetAnsiCodePage().c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : text)
            out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
        return out;
    }
    std::vector<char> in(text.begin(), text.end());
    char* src = in.data();
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (done != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // A character the code page lacks, or broken UTF-8: one '?' for the whole sequence.
        out.push_back('?');
        do {
            ++src;
            --srcLeft;
        } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

size_t FitUtf8(std::string_view text, size_t bound, std::string_view encoding) {
    const std::string target = encoding.empty() ? GetAnsiCodePage() : std::string(encoding);
    iconv_t cd = iconv_open(target.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter: each byte is written as one (Utf8ToAnsi), whole characters are kept.
        size_t kept = 0;
        while (kept < text.size()) {
            const size_t next = NextCharacter(text, kept);
            if (next > bound)
                break;
            kept = next;
        }
        return kept;
    }
    std::vector<char> in(text.begin(), text.end());
    char* src = in.data();
    size_t srcLeft = in.size();
    size_t room = bound;
    char buffer[256];
    // The converter writes whole characters only: a character that does not fit in what is left
    // stops it with E2BIG, and the text is cut before that character.
    while (srcLeft > 0 && room > 0) {
        const bool roomLimits = room <= sizeof buffer;
        const size_t cap = roomLimits ? room : sizeof buffer;
        char* dst = buffer;
        size_t dstLeft = cap;
        const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        room -= cap - dstLeft;
        if (done != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            if (roomLimits)
                break;
            continue;
        }
        // A character the encoding lacks, or broken UTF-8: one '?' for the whole sequence.
        if (room == 0)
            break;
        --room;
        do {
            ++src;
            --srcLeft;
        } while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return text.size() - srcLeft;
}

std::string Utf8ToAnsiWithin(std::string_view text, size_t bound) {
    return Utf8ToAnsi(text.substr(0, FitUtf8(text, bound)));
}

std::string FixedFieldToUtf8(const char* field, size_t bound) {
    if (!field)
        return {};
    const void* zero = std::memchr(field, 0, bound);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : bound;
    return AnsiToUtf8(std::string_view(field, length));
}

} // namespace plat
