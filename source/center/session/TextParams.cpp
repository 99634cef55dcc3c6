#include "source/center/session/TextParams.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// Replaces every occurrence of from in text, scanning left to right without rescanning output.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

// The escapes, in the order they are applied when writing. The backtick goes first so that the
// backticks the other escapes bring in are not escaped again.
struct EscapeRule {
    std::string_view plain;
    std::string_view escaped;
};
constexpr EscapeRule kEscapes[] = {
    {"`", "`t"},
    {"\"", "`q"},
    {" ", "`s"},
    {"\n", "`n"},
};
// Reading undoes them with the backtick last, so a backtick it brings back is never read as the
// start of another escape.
constexpr EscapeRule kUnescapes[] = {
    {"\"", "`q"},
    {" ", "`s"},
    {"\n", "`n"},
    {"`", "`t"},
};

// Reads one blank-delimited field from pos; pos moves past the blank. False when no blank follows
// (the field then runs to the end and the end is reached).
bool ReadField(std::string_view text, size_t& pos, std::string_view& field) {
    size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos) {
        field = text.substr(pos);
        pos = text.size();
        return false;
    }
    field = text.substr(pos, blank - pos);
    pos = blank + 1;
    return true;
}

} // namespace

std::string CTextParams::Escape(std::string_view text) {
    std::string out(text);
    for (const auto& rule : kEscapes)
        out = ReplaceAll(out, rule.plain, rule.escaped);
    return out;
}

std::string CTextParams::Unescape(std::string_view text) {
    std::string out(text);
    for (const auto& rule : kUnescapes)
        out = ReplaceAll(out, rule.escaped, rule.plain);
    return out;
}

int CTextParams::SetValue(std::string_view key, std::string_view value) {
    for (auto& pair : m_pairs) {
        if (pair.first == key) {
            pair.second = value;
            return 1;
        }
    }
    m_pairs.emplace_back(std::string(key), std::string(value));
    return 1;
}

int CTextParams::SetUInt(std::string_view key, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return SetValue(key, text);
}

bool CTextParams::GetValue(std::string_view key, std::string& value) const {
    for (const auto& pair : m_pairs) {
        if (pair.first == key) {
            value = pair.second;
            return true;
        }
    }
    return false;
}

bool CTextParams::GetInt(std::string_view key, int32_t& value) const {
    std::string text;
    if (!GetValue(key, text))
        return false;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        if (number > int64_t(INT32_MAX) + 1)
            number = int64_t(INT32_MAX) + 1; // keep the clamp in range; more digits change nothing
    }
    if (negative)
        number = -number;
    if (number > INT32_MAX)
        number = INT32_MAX;
    value = static_cast<int32_t>(number);
    return true;
}

int CTextParams::ToText(std::string& text) const {
    text.clear();
    for (const auto& pair : m_pairs) {
        text += Escape(pair.first);
        text += " \"";
        text += Escape(pair.second);
        text += "\" ";
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return 1;
}

int CTextParams::FromText(std::string_view input) {
    RemoveAll();
    // Runs of blanks count as one; blanks at either end count as none.
    std::string text;
    text.reserve(input.size());
    for (char c : input) {
        if (c == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(c);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return 0;

    const std::string_view all(text);
    size_t pos = 0;
    for (;;) {
        std::string_view key, value;
        if (!ReadField(all, pos, key)) {
            RemoveAll(); // a key that ends the text has no value
            return 0;
        }
        const bool more = ReadField(all, pos, value);
        if (value.empty() || value.front() != '"' || value.back() != '"') {
            RemoveAll();
            return 0;
        }
        while (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        SetValue(Unescape(key), Unescape(value));
        if (!more)
            return 1;
    }
}
