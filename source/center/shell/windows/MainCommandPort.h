// The main window's local command port: other programs of this station (the command launcher, the
// text-data manager) ask the client to show a site live or to play a recorded moment. It owns the
// listener on the loopback address and the connections' text slots, and carries a parsed form out
// by driving the window as its buttons do. Only one command runs at a time.
#pragma once

#include "platform/ui/WinDefs.h"
#include "source/center/common/windows/MainWindowCalls.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cmdport {
struct ParsedCommand;
}

class CCommandListenSocket;
class CCommandClientSocket;
class CConnectRoad;
class CSiteItem;

class CMainCommandPort {
public:
    // Slots 0-9 take connections, slot 10 takes the eleventh and closes it.
    static constexpr int kSlots = 11;
    static constexpr UINT_PTR kIdleTimerFirst = 5120; // 5120-5129: a slot's text has ended
    static constexpr UINT kIdleMs = 500;
    // A connection's line must be whole this long after it connected, or after its last command
    // was taken: then it is closed as if its peer had closed it (its text, if any, taken as
    // ended). The time runs whatever the peer sends meanwhile, so ten local programs that connect
    // and stay silent, or send a byte now and then, cannot hold every slot and shut the launcher
    // out. Long past the pause that ends a text and the answer a refused one gets.
    static constexpr UINT_PTR kLineTimerFirst = 5130; // 5130-5139
    static constexpr UINT kLineWholeMs = 3000;
    static_assert(kLineWholeMs > 2 * kIdleMs, "a text ends and is answered before its connection closes");

    // What the port's forms drive of the main window, all on the window's thread: its commands as
    // their buttons run them, its layout and the parts the forms reach.
    class Window : public CMainWindowCalls {
    public:
        virtual void MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler) = 0;
        // The window the sockets notify.
        virtual HWND Handle() = 0;
        // Which of the window's views are open now.
        struct Views {
            bool searchLayout = false;
            bool ptzPanel = false;
            bool setupSheet = false;
        };
        virtual Views OpenViews() = 0;
        // The search layout's site step has ended: its site-up button works again.
        virtual void EndSiteSearchStep() = 0;
        // The Current screen command as its handler runs it (not as a press of its button).
        virtual void OnCurrentScreen() = 0;
        virtual bool JumpToTime(const std::string& text, int thousandths) = 0;
        // Latches the camera's button when it is there and not latched yet; true when it did.
        virtual bool LatchCameraButton(int id) = 0;
        // A search that plays stops, as the Stop button stops it.
        virtual void StopPlaying() = 0;
        // The open site of the slot becomes the current one: the connection view shows it and the
        // companion program started last ends.
        virtual void SwitchToOpenSite(int slot) = 0;
        // Runs openSearch with the moment waiting for the Search command, which plays it as soon as
        // the layout is up; true when it was played. The moment waits no longer afterwards.
        virtual bool PlayWhenSearchOpens(const std::string& timeJump, int thousandths,
                                         const std::function<void()>& openSearch) = 0;
        // The sites of the site list, in its order.
        virtual std::vector<const CSiteItem*> ListedSites() = 0;
        // How many sites may be open at once; the site ID of a text-data manager's ID ("" unknown).
        virtual int ConnectionLimit() = 0;
        virtual std::string QtxSiteId(const std::string& qtxId) = 0;
        // The Disconnect command's branch without a question; a listed site connected next to the
        // open ones.
        virtual void DisconnectCurrentSite() = 0;
        virtual void ConnectListedSite(const CSiteItem* item) = 0;
    };

    // Maps the connections' notices to the window; the port keeps the window it is given. A form
    // is carried out on the connect road, and waits while the road is busy.
    CMainCommandPort(std::unique_ptr<Window> window, CConnectRoad& road);
    ~CMainCommandPort();
    CMainCommandPort(const CMainCommandPort&) = delete;
    CMainCommandPort& operator=(const CMainCommandPort&) = delete;

    // Listens on the loopback address (port 0: any free port); false when it cannot.
    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const;
    int FindFreeSlot() const;
    const std::string& Text(int slot) const { return m_astrText[static_cast<size_t>(slot)]; }
    // Timers kIdleTimerFirst to kIdleTimerFirst + 9.
    static bool IsIdleTimer(UINT_PTR id) {
        return id >= kIdleTimerFirst && id < kIdleTimerFirst + kSlots - 1;
    }
    void OnIdleTimer(UINT_PTR id);
    // Timers kLineTimerFirst to kLineTimerFirst + 9.
    static bool IsLineTimer(UINT_PTR id) {
        return id >= kLineTimerFirst && id < kLineTimerFirst + kSlots - 1;
    }
    void OnLineTimer(UINT_PTR id);
    // The grammar over a slot's text; ended: no more bytes will come for it. While another command
    // is carried out or the window starts or connects, the text waits: in its slot while more may
    // come, then apart (HoldEndedText) until the window is free, so none is lost.
    void Parse(const std::string& text, int slot, bool ended = false);
    // Texts that ended while the window was busy and wait for it, in the order they came, at most
    // kMaxHeldTexts: more than any person or script hands over while the client starts or
    // connects, and still a bound on what a flood can make the window keep. A text beyond it is
    // refused: its connection is answered with a line that says so (a peer that has closed only
    // its sending side still reads it) and the refusal is logged.
    static constexpr size_t kMaxHeldTexts = 256;
    static_assert(kMaxHeldTexts >= 256, "a start or a connect must never lose a command a script hands over");
    size_t HeldTexts() const { return m_heldTexts.size(); }
    // Texts refused since the port was made because kMaxHeldTexts were waiting.
    size_t RefusedTexts() const { return m_refusedTexts; }
    // The Search command's last step: plays the moment of the time-jump text the port left
    // waiting, at the thousandths of the time text.
    void RunPendingFind(const std::string& text, const std::string& time);

private:
    LRESULT OnAccept(WPARAM wParam, LPARAM lParam);
    LRESULT OnReceive(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    // Carries out a parsed form: one at a time, as a stretch of the window's connect road.
    void CarryOut(const cmdport::ParsedCommand& parsed);
    // Moves the slot's ended text to the waiting texts; the window parses them once free.
    void HoldEndedText(int slot);
    // A form that is carried out, not kept for more nor dropped.
    static bool IsCommand(const cmdport::ParsedCommand& parsed);
    // The slot's connection has the whole time again for its next line: its command was taken.
    void ArmNextLine(int slot);
    // Tells the slot's peer and the log that its text was not taken: the waiting texts are full.
    void RefuseEndedText(int slot, const std::string& text);
    void ParseHeldTexts();
    void ShowSite(const std::string& siteId, bool showAllCameras);
    void SelectListSiteById(const std::string& siteId);
    void RunFind(const std::string& text);
    void RunFdip(const std::string& text);
    void RunQtx(const std::string& text);
    // Switches to the site of the site ID for a playback form, then plays the moment.
    void SwitchToSite(const std::string& siteId);
    void PlayMoment(const std::string& siteId, const std::string& timeJump, int thousandths, char option,
                    bool playForm);
    void OpenSearchLayoutAndWait();
    void LeaveViews();
    bool IsSiteOpen(const std::string& siteId, int* slot = nullptr) const;

    std::unique_ptr<Window> m_pWindow;
    Window& m_window;
    CConnectRoad& m_road;
    std::unique_ptr<CCommandListenSocket> m_pListener;
    std::array<CCommandClientSocket*, kSlots> m_apSocket{}; // owned by the listener
    std::array<std::string, kSlots> m_astrText;
    std::array<uint8_t, kSlots> m_abSlotFree{};
    uint8_t m_bParserReady = 1;
    std::deque<std::string> m_heldTexts;
    bool m_bHeldWaiting = false; // ParseHeldTexts waits for the window
    size_t m_refusedTexts = 0;
    int m_nReceiveDepth = 0; // receive or close notices running
};
