/*
 * Converts SYSTEMTIME records to QDateTime and back field by field, and rewrites Windows date-time
 * pictures for Qt's formatter. The functions keep no state.
 */
#include "platform/ui/SystemTime.h"

namespace ui {

QDateTime ToQDateTime(const SYSTEMTIME& st) {
    const QDate date(st.wYear, st.wMonth, st.wDay);
    const QTime time(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // A time out of range becomes midnight, so the date is still kept.
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}

SYSTEMTIME ToSystemTime(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(d.year());
    st.wMonth = static_cast<uint16_t>(d.month());
    // Qt numbers Monday 1 to Sunday 7, so only Sunday changes: 7 % 7 is 0.
    st.wDayOfWeek = static_cast<uint16_t>(d.dayOfWeek() % 7); // Sunday is 0
    st.wDay = static_cast<uint16_t>(d.day());
    st.wHour = static_cast<uint16_t>(t.hour());
    st.wMinute = static_cast<uint16_t>(t.minute());
    st.wSecond = static_cast<uint16_t>(t.second());
    st.wMilliseconds = static_cast<uint16_t>(t.msec());
    return st;
}

// The two pictures agree except for the AM/PM marks ("tt" and "t") and Qt's "ap" letters, which
// Windows writes as literal text.
QString ToQtFormat(const QString& w) {
    QString out;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        if (c == '\'') {
            // A quoted run is copied with its quotes; one without a closing quote runs to the end.
            const qsizetype end = w.indexOf('\'', i + 1);
            const qsizetype stop = end < 0 ? w.size() : end + 1;
            out += w.mid(i, stop - i);
            i = stop - 1;
        } else if (c == 't') {
            out += "AP";
            // Takes "tt" as one mark, so "hh:mm tt" gives "hh:mm AP", not "APAP".
            if (i + 1 < w.size() && w[i + 1] == 't')
                ++i;
        } else if (c == 'a' || c == 'A' || c == 'p' || c == 'P' || c == 'z') {
            // Quoted, because Qt would read the bare letter as a field.
            out += '\'';
            out += c;
            out += '\'';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace ui
