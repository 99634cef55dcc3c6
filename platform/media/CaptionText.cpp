/*
 * Turns a caption template into one frame's caption by replacing its tokens in turn in a copy,
 * with the date and time taken from the frame's own time rather than the clock.
 */
#include "platform/media/CaptionText.h"

#include <cstdio>
#include <ctime>

namespace plat::media {
namespace {

// The search resumes behind the inserted value, so a value that holds its own token is not
// expanded again and the loop ends.
void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

std::string Format(const SYSTEMTIME& t, const char* format) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    // strftime takes the weekday's name from this field; it does not work it out from the date.
    tm.tm_wday = t.wDayOfWeek;
    char out[64];
    return std::string(out, std::strftime(out, sizeof out, format, &tm));
}

} // namespace

std::string ExpandCaption(std::string_view captionTemplate, int cameraNumber, std::string_view cameraName,
                          const SYSTEMTIME& frameTime) {
    std::string text(captionTemplate);
    if (text.empty())
        return text;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", cameraNumber);
    ReplaceAll(text, "<NO>", number);
    ReplaceAll(text, "<NC>", cameraName);
    ReplaceAll(text, "<DT>", Format(frameTime, "%a %b %d %Y"));
    ReplaceAll(text, "<TM>", Format(frameTime, "%H:%M:%S"));
    return text;
}

} // namespace plat::media
