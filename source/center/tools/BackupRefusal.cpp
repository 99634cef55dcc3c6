/*
 * Picks one string-table text by how the request ended, and looks at the recorded index only when
 * the site answered. Times reach the text through PeriodText, which shortens what MinuteText
 * writes.
 */
#include "source/center/tools/BackupRefusal.h"

#include "platform/strings/ResString.h"
#include "source/center/playback/PlaybackTime.h"

#include <cstdio>

namespace backup_refusal {

std::string MinuteText(const CVTime& time, const TIME_ZONE_INFORMATION* zone) {
    const SYSTEMTIME t = playback::LocalTimeOf(time, zone);
    char text[32];
    // Zero padding keeps the date in the first 10 characters, which PeriodText compares and cuts
    // by position.
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute);
    return text;
}

PeriodTexts PeriodText(const CVTime& start, const CVTime& end, const TIME_ZONE_INFORMATION* zone) {
    // On one day "2024/05/06 10:03" loses 11 characters, date and space, leaving "10:03".
    PeriodTexts texts{MinuteText(start, zone), MinuteText(end, zone)};
    // The same day: the end's clock says it all.
    if (texts.to.compare(0, 10, texts.from, 0, 10) == 0)
        texts.to.erase(0, 11);
    return texts;
}

std::string Reason(const Facts& f) {
    using Answer = CServiceManager::BackupAnswer;
    switch (f.answer) {
    case Answer::NotSent:
        return LoadResStringWith(IDS_NOT_SENT, {f.site});
    case Answer::Closed:
        return LoadResStringWith(IDS_CONNECTION_LOST, {f.site});
    case Answer::NoAnswer:
        // Rounded up to whole seconds: 1500 ms gives 2.
        return LoadResStringWith(IDS_NO_ANSWER, {f.site, std::to_string((f.waitMs + 999) / 1000)});
    case Answer::Answered:
        break;
    }
    // Without an index answer, or with recordings in the period, only the site's result number can
    // be told.
    if (!f.period.answered || f.period.recorded)
        return LoadResStringWith(IDS_SITE_REFUSED, {f.site, std::to_string(f.result)});
    const PeriodTexts asked = PeriodText(f.start, f.end, f.zone);
    std::string reason = LoadResStringWith(IDS_NOTHING_RECORDED, {f.site, asked.from, asked.to});
    if (f.period.nearest) {
        // Shortened against its own start day, not the day asked for.
        const PeriodTexts near = PeriodText(f.period.nearest->start, f.period.nearest->end, f.zone);
        reason += "\n" + LoadResStringWith(IDS_NEAREST_RECORDING, {near.from, near.to});
    }
    return reason;
}

} // namespace backup_refusal
