#include "source/center/tools/backup/SiteBackupStrip.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace backup {
namespace {

std::vector<std::string> Sentences(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        if (end > start)
            words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The text wrapped at its spaces over at most rowCount rows; none when a word is wider than a row
// or the rows do not suffice.
std::optional<std::vector<std::string>> Wrap(const std::string& text, size_t rowCount, int room,
                                             const TextWidth& width) {
    std::vector<std::string> rows;
    for (const std::string& word : Words(text)) {
        if (!rows.empty() && width(rows.back() + " " + word) <= room) {
            rows.back() += " " + word;
            continue;
        }
        if (width(word) > room || rows.size() == rowCount)
            return std::nullopt;
        rows.push_back(word);
    }
    return rows;
}

// The headline alone on the first row and the reason wrapped under it, or both as one text.
enum class Layout { HeadlineAlone, Flow };

std::optional<StripRows> LayAs(Layout layout, const std::string& head, const std::string& reason,
                               size_t rowCount, int room, const TextWidth& width) {
    if (layout == Layout::HeadlineAlone) {
        if (rowCount < 2 || width(head) > room)
            return std::nullopt;
        if (reason.empty())
            return StripRows{{head}, true};
        auto rows = Wrap(reason, rowCount - 1, room, width);
        if (!rows)
            return std::nullopt;
        rows->insert(rows->begin(), head);
        return StripRows{std::move(*rows), true};
    }
    if (auto rows = Wrap(reason.empty() ? head : head + " " + reason, rowCount, room, width))
        return StripRows{std::move(*rows), false};
    return std::nullopt;
}

std::optional<StripRows> Lay(const std::string& head, const std::string& reason, size_t rowCount, int room,
                             const TextWidth& width) {
    if (auto rows = LayAs(Layout::HeadlineAlone, head, reason, rowCount, room, width))
        return rows;
    return LayAs(Layout::Flow, head, reason, rowCount, room, width);
}

// The name cut in its middle to keep characters of its own (its start and its end).
std::string ShortName(const std::string& name, size_t keep) {
    if (name.size() <= keep)
        return name;
    const size_t head = (keep + 1) / 2;
    return name.substr(0, head) + kStripCut + name.substr(name.size() - (keep - head));
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to)
        return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A row cut to room, ending with the cut mark: whole words dropped from its end while it has more
// than one, else characters.
std::string CutRow(std::string row, int room, const TextWidth& width) {
    while (!row.empty() && width(row + kStripCut) > room) {
        const size_t space = row.rfind(' ');
        if (space != std::string::npos)
            row.resize(space);
        else
            row.pop_back();
    }
    return row + kStripCut;
}

// The last resort: the text over the rows as far as it goes, the row where it stops ending after
// a whole word with the cut mark (a single word wider than a row is cut in itself).
StripRows CutToRows(const std::string& text, size_t rowCount, int room, const TextWidth& width) {
    std::vector<std::string> rows;
    bool overflow = false;
    for (const std::string& word : Words(text)) {
        if (!rows.empty() && width(rows.back() + " " + word) <= room) {
            rows.back() += " " + word;
            continue;
        }
        if (rows.size() == rowCount) {
            overflow = true;
            rows.back() += " " + word; // cut below
            break;
        }
        rows.push_back(word);
    }
    for (size_t n = 0; n < rows.size(); ++n)
        if (width(rows[n]) > room || (overflow && n + 1 == rows.size())) {
            rows[n] = CutRow(rows[n], room, width);
            rows.resize(n + 1);
        }
    return {rows, false};
}

} // namespace

StripRows FitSiteBackupStrip(const SiteBackupReport& report, size_t rowCount, int room,
                             const TextWidth& width) {
    if (rowCount == 0 || report.line1.empty())
        return {};
    const std::vector<std::string> sentences = Sentences(report.line2);
    // As much of the reason as fits whole, sentence by sentence from its first.
    for (size_t count = sentences.size(); count >= 1; --count) {
        std::string reason = sentences[0];
        for (size_t n = 1; n < count; ++n)
            reason += " " + sentences[n];
        if (auto rows = Lay(report.line1, reason, rowCount, room, width))
            return *rows;
    }
    const std::string first = sentences.empty() ? std::string() : sentences[0];
    if (sentences.empty())
        if (auto rows = Lay(report.line1, first, rowCount, room, width))
            return *rows;

    // The names in the headline and the first sentence, longest first (a name inside another is
    // cut as part of it first).
    std::vector<std::string> names;
    for (const std::string& name : report.names)
        if (name.size() > kStripNameChars &&
            (report.line1.find(name) != std::string::npos || first.find(name) != std::string::npos) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    size_t longest = 0;
    for (const std::string& name : names)
        longest = std::max(longest, name.size());
    // Every name cut to at most keep characters; the most kept that fits, found by halving.
    const auto cutTo = [&](size_t keep, std::string& head, std::string& reason) {
        head = report.line1;
        reason = first;
        for (const std::string& name : names) {
            head = ReplaceAll(head, name, ShortName(name, keep));
            reason = ReplaceAll(reason, name, ShortName(name, keep));
        }
    };
    // The headline alone is read first: it is kept so while the names can be cut to fit it.
    for (const Layout layout : {Layout::HeadlineAlone, Layout::Flow}) {
        std::optional<StripRows> best;
        size_t low = kStripNameChars, high = longest;
        while (!names.empty() && low <= high) {
            const size_t keep = low + (high - low) / 2;
            std::string head, reason;
            cutTo(keep, head, reason);
            if (auto rows = LayAs(layout, head, reason, rowCount, room, width)) {
                best = std::move(rows);
                low = keep + 1;
            } else {
                high = keep - 1;
            }
        }
        if (best)
            return *best;
    }
    std::string head, reason;
    cutTo(kStripNameChars, head, reason);
    return CutToRows(reason.empty() ? head : head + " " + reason, rowCount, room, width);
}

} // namespace backup
