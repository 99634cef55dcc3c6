// The connect road: the window's start (with its start-up connections), a connection under way,
// and the carrying out of another program's request (a handed-over activation or a command-port
// form). Their steps serve the window's messages while they wait for a site, so a request taken
// there would run between their steps, which then undo it or connect its site a second time. A
// span marks the road while it lives; a request that comes meanwhile waits, in the order it came,
// until the last span ends, and then runs from the window's own message, never from inside the
// step that ended the road. The road also carries what a command-port form being carried out
// leaves for the connections. All on the window's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

class CConnectRoad {
public:
    // postFree posts the window's own message that the road has ended with work waiting; the
    // message's handler calls RunWaiting.
    explicit CConnectRoad(std::function<void()> postFree) : m_postFree(std::move(postFree)) {}
    CConnectRoad(const CConnectRoad&) = delete;
    CConnectRoad& operator=(const CConnectRoad&) = delete;

    class Span {
    public:
        explicit Span(CConnectRoad& road);
        ~Span();
        Span(const Span&) = delete;
        Span& operator=(const Span&) = delete;

    private:
        CConnectRoad& m_road;
    };

    bool IsBusy() const { return m_nDepth > 0; }
    // Runs the work at once when the road is free; else it waits for the road's end.
    void WhenFree(std::function<void()> work);
    // The waiting work, in order, while the road stays free: a piece that starts the road again
    // (a connection) leaves the rest waiting for its end.
    void RunWaiting();

    // What a command-port form leaves for the connections: one is being carried out (a site it
    // closes keeps its camera selection); it runs a find, fdip or text-data command (no selection
    // is restored); its camera mask, applied once by the next selection restore (-1: none).
    void SetCommandPortForm(bool carrying) { m_bCommandPortForm = carrying; }
    bool IsCommandPortForm() const { return m_bCommandPortForm; }
    void SetCommandRunning(bool running) { m_bCommandRunning = running; }
    bool IsCommandRunning() const { return m_bCommandRunning; }
    void ShowCamerasOnce(int32_t mask) { m_nCamerasOnce = mask; }
    // The mask left for the next selection restore, taken: -1 when none was left.
    int32_t TakeCamerasOnce();

private:
    std::function<void()> m_postFree;
    int m_nDepth = 0;
    std::deque<std::function<void()>> m_waiting;
    bool m_bCommandPortForm = false;
    bool m_bCommandRunning = false;
    int32_t m_nCamerasOnce = -1;
};
