// The rows of the top bar's strip that tells of a site's own backup, laid out from the latest
// report so that a row short of room never says something the report does not: the headline and
// the reason's first sentence are kept whole where they fit, wrapped over the rows where they do
// not, and then the names in them (the site's, a folder's) are cut in their middle before any word
// of what happened is touched. Only as a last resort is the end cut, after a whole word and marked,
// so the start of a sentence is never joined to the end of another. Qt-free: the caller measures.
#pragma once

#include "source/center/tools/backup/SiteBackupWatch.h"

#include <functional>
#include <string>
#include <vector>

namespace backup {

// The width of a text as the strip draws it.
using TextWidth = std::function<int(const std::string& text)>;

struct StripRows {
    std::vector<std::string> rows;
    // The headline stands alone on the first row (drawn bold); otherwise the rows are one text.
    bool headlineAlone = true;
};

// What ends a row that was cut short.
inline constexpr const char* kStripCut = "...";
// A name is never cut below this many characters of its own.
inline constexpr size_t kStripNameChars = 4;

// The report laid out over rowCount rows of room pixels each.
StripRows FitSiteBackupStrip(const SiteBackupReport& report, size_t rowCount, int room,
                             const TextWidth& width);

} // namespace backup
