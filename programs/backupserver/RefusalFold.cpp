/*
 * Folds repeats of a line into a count, keyed by the line's exact text. Add returns what to show
 * at once; TakeDue and TakeAll return the counts of folds they end, so a line that stops coming
 * has its count told only when one of them is called or a full table pushes it out. One mutex
 * guards the folds throughout.
 */
#include "programs/backupserver/RefusalFold.h"

#include <algorithm>

std::string CRefusalFold::CountLine(const std::string& line, size_t more) {
    return line + " (" + std::to_string(more) + (more == 1 ? " more time" : " more times") + " within " +
           std::to_string(kPeriod.count()) + " seconds)";
}

void CRefusalFold::End(const std::map<std::string, Fold>::iterator& it, std::vector<std::string>& out) {
    if (it->second.more > 0)
        out.push_back(CountLine(it->first, it->second.more));
}

std::vector<std::string> CRefusalFold::Add(const std::string& line) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    std::vector<std::string> out;
    auto it = m_folds.find(line);
    if (it != m_folds.end()) {
        // A repeat leaves shownAt alone, so the period runs from the first showing and a steady
        // stream still yields a count.
        if (now - it->second.shownAt < kPeriod) {
            ++it->second.more;
            return out;
        }
        End(it, out);
        m_folds.erase(it);
    } else if (m_folds.size() >= kMaxLines) {
        // The table is full: the fold shown longest ago ends early, and its count goes out so that
        // its repeats are not lost.
        const auto oldest =
            std::min_element(m_folds.begin(), m_folds.end(), [](const auto& a, const auto& b) {
                return a.second.shownAt < b.second.shownAt;
            });
        End(oldest, out);
        m_folds.erase(oldest);
    }
    m_folds.emplace(line, Fold{now, 0});
    out.push_back(line);
    return out;
}

std::vector<std::string> CRefusalFold::Take(bool all) {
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
    return out;
}

std::vector<std::string> CRefusalFold::TakeDue() {
    return Take(false);
}

std::vector<std::string> CRefusalFold::TakeAll() {
    return Take(true);
}
