#pragma once

#include <functional>
#include <utility>

// The enlarged playback cell (-1 for none), which Save and Print act on: memory of the UI thread
// that tells each new value to its watcher (the viewers, whose display window frames the cell),
// so that no viewer asks it when it paints.
class CPlaybackCellChoice {
public:
    operator int() const { return m_cell; }
    CPlaybackCellChoice& operator=(int cell) {
        m_cell = cell;
        if (m_watcher)
            m_watcher(cell);
        return *this;
    }
    // Told each value from now on; empty: nobody.
    void Watch(std::function<void(int)> watcher) { m_watcher = std::move(watcher); }

private:
    int m_cell = -1;
    std::function<void(int)> m_watcher;
};

// The search layout's enlarged playback cell (the window's handlers choose it).
extern CPlaybackCellChoice g_nPlaybackCell;
