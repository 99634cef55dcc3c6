/*
 * Decides which lines of a repeating stream to show, and hands them back to the caller instead of
 * writing them. Add holds each line against two limits: m_folds counts repeats of one text, while
 * m_shown and m_leftOut bound the new lines of all texts together. No timer runs here, so a
 * finished count waits for a later Add or Take to bring it out. m_lock guards both limits.
 */
#include "platform/base/LineFold.h"

#include <algorithm>

namespace plat {

std::string LineFold::CountLine(const std::string& line, size_t more) {
    return line + " (" + std::to_string(more) + (more == 1 ? " more time" : " more times") + " within " +
           std::to_string(kPeriod.count()) + " seconds)";
}

std::string LineFold::LeftOutLine(size_t lines) {
    return std::to_string(lines) + (lines == 1 ? " more line" : " more lines") + " left out within " +
           std::to_string(kPeriod.count()) + " seconds: too many at once";
}

void LineFold::End(const std::map<std::string, Fold>::iterator& it, std::vector<std::string>& out) {
    if (it->second.more > 0)
        out.push_back(CountLine(it->first, it->second.more));
}

void LineFold::EndPeriod(Clock::time_point now, bool all, std::vector<std::string>& out) {
    if (m_shown == 0 && m_leftOut == 0)
        return;
    if (!all && now - m_periodStart < kPeriod)
        return;
    if (m_leftOut > 0)
        out.push_back(LeftOutLine(m_leftOut));
    m_shown = 0;
    m_leftOut = 0;
}

std::vector<std::string> LineFold::Add(const std::string& line) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    std::vector<std::string> out;
    EndPeriod(now, false, out);
    auto it = m_folds.find(line);
    if (it != m_folds.end()) {
        // Repeats leave shownAt alone, so steady repeating cannot stretch the period. With no
        // bound in all, a line shown at 0 s and repeated at 3 and 7 s gives at 12 s its count of
        // 2, then itself.
        if (now - it->second.shownAt < kPeriod) {
            ++it->second.more;
            return out;
        }
        End(it, out);
        m_folds.erase(it);
    }
    // Tested before making room, so a left-out line takes no entry and pushes none out.
    if (m_shownPerPeriod > 0 && m_shown >= m_shownPerPeriod) {
        ++m_leftOut;
        return out;
    }
    if (m_folds.size() >= kMaxLines) {
        const auto oldest =
            std::min_element(m_folds.begin(), m_folds.end(), [](const auto& a, const auto& b) {
                return a.second.shownAt < b.second.shownAt;
            });
        End(oldest, out);
        m_folds.erase(oldest);
    }
    // Both counts are zero only until a period's first new line, which sets its start.
    if (m_shown == 0 && m_leftOut == 0)
        m_periodStart = now;
    ++m_shown;
    m_folds.emplace(line, Fold{now, 0});
    out.push_back(line);
    return out;
}

std::vector<std::string> LineFold::Take(bool all) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    std::vector<std::string> out;
    for (auto it = m_folds.begin(); it != m_folds.end();) {
        if (all || now - it->second.shownAt >= kPeriod) {
            End(it, out);
            it = m_folds.erase(it);
        } else {
            ++it;
        }
    }
    EndPeriod(now, all, out);
    return out;
}

std::vector<std::string> LineFold::TakeDue() {
    return Take(false);
}

std::vector<std::string> LineFold::TakeAll() {
    return Take(true);
}

} // namespace plat
