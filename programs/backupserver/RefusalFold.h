// CRefusalFold, how the log box tells of refused logins without being flooded by them: a refusal
// line (its text names the peer's address and the reason) shows at once the first time, and the
// same line again within kPeriod of it is only counted. When the period is over, one line tells
// how many more there were, and the next one shows in full again. So a peer that keeps being
// refused costs the log box at most two lines per period whatever its rate, and one that was
// refused once or twice shows as before. The table of lines is bounded: when it is full the line
// shown longest ago makes way, its count told first. The clock is given, so tests need not wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CRefusalFold {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr std::chrono::seconds kPeriod{10};
    static constexpr size_t kMaxLines = 1024;

    explicit CRefusalFold(Now now = Clock::now) : m_now(std::move(now)) {}

    // The lines to show for one refusal: the line itself, or nothing when it is counted into the
    // one shown already; before it, the count of an earlier period of the same line that is over.
    std::vector<std::string> Add(const std::string& line);
    // The counts of the periods that are over.
    std::vector<std::string> TakeDue();
    // The counts of every period, over or not (when the server stops).
    std::vector<std::string> TakeAll();

    // What the log box says of a line counted this many times more within a period.
    static std::string CountLine(const std::string& line, size_t more);

private:
    struct Fold {
        Clock::time_point shownAt;
        size_t more = 0; // the same line again since it was shown
    };
    // Ends the fold of the entry: its count, when there is one, goes to out.
    static void End(const std::map<std::string, Fold>::iterator& it, std::vector<std::string>& out);
    std::vector<std::string> Take(bool all);

    Now m_now;
    std::mutex m_lock;
    std::map<std::string, Fold> m_folds;
};
