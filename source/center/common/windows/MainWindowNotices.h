// What happens to the main window's sites and to its layout, announced once by the part or the
// window that made it happen and heard by every part that subscribed, each reacting on its own: a
// site adopted (connected and made current), a site's slot about to close (by hand or lost), a
// site's slot closed, a lost site closed, the search layout opened or left. A part's Window interface is kept
// for its questions; the reactions to a site's life and to the layout are these notices. All on the window's
// thread; subscribers are told in the order they subscribed.
#pragma once

#include "source/center/common/SiteHandle.h"

#include <string>
#include <vector>

class CMainWindowNotices {
public:
    // A site adopted, as its connection left it: its slot, session and setup store, its site ID,
    // and whether it came over the dial-up line.
    struct AdoptedSite {
        SiteHandle site;
        std::string siteId;
        bool dialed = false;
    };

    class Subscriber {
    public:
        virtual ~Subscriber() = default;
        // The site was connected, its auto-login entry let it in, and it is the current site.
        virtual void SiteAdopted(const AdoptedSite& /*adopted*/) {}
        // The current site's slot closes: by hand (the Disconnect command, another program's
        // request, a failed connection) or because its link was lost.
        virtual void SiteClosing(const std::string& /*siteId*/, bool /*lost*/) {}
        // The current site's slot has closed (by hand or lost, or it was closed meanwhile by another
        // way): the window settles after it, in line with the site now current.
        virtual void SiteClosed() {}
        // A lost site's slot has closed and the window has settled after it.
        virtual void LostSiteClosed() {}
        // The window takes its search layout (search) or its live layout again, before it places
        // its controls for it.
        virtual void LayoutChanged(bool /*search*/) {}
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

    void SiteAdopted(const AdoptedSite& adopted);
    void SiteClosing(const std::string& siteId, bool lost);
    void SiteClosed();
    void LostSiteClosed();
    void LayoutChanged(bool search);

private:
    template <class Call> void Tell(Call call);
    std::vector<Subscriber*> m_subscribers;
};
