// An alarm on the emergency-connect port carried out, a part of the main window: the window comes
// up, the alarming site is connected in the first context, in a new one, or found open already
// (and then shown with the rights it has), its sound plays for the time autolink.dat gives it, and
// its camera is latched and shown, the mosaic left or entered as the alarm needs. When every
// context is in use the site is not connected over the operator's sites: its sound still plays and
// the warning window names the site and says why it was not connected. The steps keep the event
// loop turning; the emergency state (EmergencyAlarm.h) decides them, and its in-progress flag keeps
// a second alarm from starting a connection while the first one is made. It reaches the main window
// only through CMainEmergency::Window.
#pragma once

#include "source/center/common/windows/MainWindowCalls.h"
#include "source/center/common/windows/MainWindowNotices.h"

#include <cstdint>
#include <string>

class CEmergencyAlarm;
struct EMERGENCY_RECORD;

class CMainEmergency : private CMainWindowNotices::Hearer<CMainWindowNotices::LostSiteClosed> {
public:
    // What the alarm's steps need of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The window comes up in front of whatever covered it: the setup sheet closes, a
        // minimised window is restored and an open warning is answered.
        virtual void BringToFront() = 0;
        // The connection procedure of an alarm to the address.
        virtual void RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record) = 0;
        // The alarm connected its site in the first context: the site tree closes and the window
        // shows the site (over a dial-up line, the line as up).
        virtual void ShowFirstSiteConnected() = 0;
        // The window follows the current site: its connection view, the viewers redrawn.
        virtual void ShowCurrentSite() = 0;
        // A new site context on top of the stack, made current; false when none is free.
        virtual bool OpenSiteContext() = 0;
        // The search layout's steps wait while an alarm is carried out.
        virtual void SetSearchReady(bool ready) = 0;
        virtual bool IsSearchLayout() = 0;
        // Plays the sound file over and over until the emergency state stops it.
        virtual void PlayAlarmSound(const std::string& file) = 0;
        // The warning window shows the text.
        virtual void ShowWarning(const std::string& text) = 0;
        // The auto-login entry of the site ID is loaded (false when its user is refused).
        virtual bool LoadAutoLink(const std::string& siteId) = 0;
        // Latches the camera's button (0-15) and runs its command, unless it is latched already.
        virtual void LatchCamera(int camera) = 0;
        // The slot opened for an alarm's connection that failed is dropped as the connections
        // drop one; the connection procedures' word that a connection has finished.
        virtual void DropFailedSlot(int slot) = 0;
        virtual bool IsConnectFinished() = 0;
    };

    // The part hears of the window's sites from notices: a lost site ends the display armed for it.
    CMainEmergency(Window& window, CEmergencyAlarm& alarm, CMainWindowNotices& notices)
        : m_window(window), m_alarm(alarm), m_subscription(notices, *this) {}
    CMainEmergency(const CMainEmergency&) = delete;
    CMainEmergency& operator=(const CMainEmergency&) = delete;

    // An alarm the application took, its address field already the sender's.
    void CarryOut(const EMERGENCY_RECORD& record);
    // An alarm's connection is being made.
    bool IsConnecting() const;

private:
    // The site's alarm sound (autolink.dat, else the unknown site's) plays for its time.
    void SoundAlarm(const std::string& siteId);
    // Every context is in use: the alarm sounds and the operator reads why its site is not shown.
    void TellNoFreeContext(const std::string& siteId, const std::string& address);

    // A lost site ends the display armed for it.
    void Hear(const CMainWindowNotices::LostSiteClosed& closed) override;

    Window& m_window;
    CEmergencyAlarm& m_alarm;
    CMainWindowNotices::Subscription<CMainWindowNotices::LostSiteClosed> m_subscription;
};
