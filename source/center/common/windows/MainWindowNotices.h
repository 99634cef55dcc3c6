// What happens to the main window's sites, announced once by the part that made it happen and
// heard by every part that subscribed, each reacting on its own: a site adopted (connected and
// made current), a site's slot about to close (by hand or lost), a lost site closed. A part's
// Window interface is kept for its questions; the window's reactions to a site's life are these
// notices. All on the window's thread; subscribers are told in the order they subscribed.
#pragma once

#include <string>
#include <vector>

class CMainWindowNotices {
public:
    class Subscriber {
    public:
        virtual ~Subscriber() = default;
        // The site of slot was connected and is the current site.
        virtual void SiteAdopted(int /*slot*/) {}
        // The current site's slot closes: by hand (the Disconnect command, another program's
        // request, a failed connection) or because its link was lost.
        virtual void SiteClosing(const std::string& /*siteId*/, bool /*lost*/) {}
        // A lost site's slot has closed and the window has settled after it.
        virtual void LostSiteClosed() {}
    };

    // Subscribed for as long as it lives.
    class Subscription {
    public:
        Subscription(CMainWindowNotices& notices, Subscriber& subscriber);
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        CMainWindowNotices& m_notices;
        Subscriber& m_subscriber;
    };

    void SiteAdopted(int slot);
    void SiteClosing(const std::string& siteId, bool lost);
    void LostSiteClosed();

private:
    template <class Call> void Tell(Call call);
    std::vector<Subscriber*> m_subscribers;
};
