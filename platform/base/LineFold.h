// plat::LineFold, how a log or a trace tells of what strangers can repeat at will without being
// flooded by it: a line (its text names the peer's address and what happened) shows at once the
// first time, and the same line again within kPeriod of it is only counted. When the period is
// over, one line tells how many more there were, and the next one shows in full again. So a peer
// that keeps repeating costs at most two lines per period whatever its rate, and one that was
// heard once or twice shows as before. The table of lines is bounded: when it is full the line
// shown longest ago makes way, its count told first. With a bound in all (shownPerPeriod), at most
// that many new lines show within a period whatever the number of peers: those past it are only
// counted, and one line tells how many were left out when the period is over. The clock is given,
// so tests need not wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class LineFold {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr std::chrono::seconds kPeriod{10};
    static constexpr size_t kMaxLines = 1024;

    // shownPerPeriod: the new lines shown at most within a period; 0 for no bound in all.
    explicit LineFold(Now now = Clock::now, size_t shownPerPeriod = 0)
        : m_now(std::move(now)), m_shownPerPeriod(shownPerPeriod) {}

    // The lines to show for one line: the line itself, or nothing when it is counted into the
    // one shown already or left out; before it, the counts of periods that are over.
    std::vector<std::string> Add(const std::string& line);
    // The counts of the periods that are over.
    std::vector<std::string> TakeDue();
    // The counts of every period, over or not (when the owner stops).
    std::vector<std::string> TakeAll();

    // What is told of a line counted this many times more within a period.
    static std::string CountLine(const std::string& line, size_t more);
    // What is told of the lines left out within a period by the bound in all.
    static std::string LeftOutLine(size_t lines);

private:
    struct Fold {
        Clock::time_point shownAt;
        size_t more = 0; // the same line again since it was shown
    };
    // Ends the fold of the entry: its count, when there is one, goes to out.
    static void End(const std::map<std::string, Fold>::iterator& it, std::vector<std::string>& out);
    // Ends the period of the bound in all when it is over (or all): its left-out count to out.
    void EndPeriod(Clock::time_point now, bool all, std::vector<std::string>& out);
    std::vector<std::string> Take(bool all);

    Now m_now;
    const size_t m_shownPerPeriod;
    std::mutex m_lock;
    std::map<std::string, Fold> m_folds;
    // The period of the bound in all: since its first line, the new lines shown and left out.
    Clock::time_point m_periodStart;
    size_t m_shown = 0;
    size_t m_leftOut = 0;
};

} // namespace plat
