// What happens to the main window's sites and to its layout, announced once by the part or the
// window that made it happen and heard by every part that subscribed to it, each reacting on its
// own: a site adopted (connected and made current), a site's slot about to close (by hand or lost),
// a site's slot closed, a lost site closed, the search layout opened or left. Each notice carries
// its facts, so a hearer reads them rather than the current-site globals. A part's Window interface
// is kept for its questions; the reactions to a site's life and to the layout are these notices.
// A part hears the notices it names (one Hearer of each) for as long as its subscription to each
// lives. All on the window's thread; the hearers of a notice are told in the order they subscribed.
#pragma once

#include "source/center/common/SiteHandle.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

class CMainWindowNotices {
public:
    // A site was connected, its auto-login entry let it in, and it is the current site: its slot,
    // session and setup store, its site ID, and whether it came over the dial-up line.
    struct SiteAdopted {
        SiteHandle site;
        std::string siteId;
        bool dialed = false;
    };
    // The current site's slot closes: by hand (the Disconnect command, another program's request,
    // a failed connection) or because its link was lost.
    struct SiteClosing {
        std::string siteId;
        bool lost = false;
    };
    // The current site's slot has closed (by hand or lost, or it was closed meanwhile by another
    // way): the window settles after it, in line with the site now current.
    struct SiteClosed {
        // The site current now: an empty context when no site is left.
        SiteHandle current;
        // That site's session is connected.
        bool connected = false;
        // Some open site still has cameras chosen for the mosaic.
        bool mosaicCameras = false;
        // The connections run over the LAN; else over the dial-up line, which closed with the slot.
        bool lanMode = false;
        // The current-screen mosaic is on as the window settles.
        bool mosaicOn = false;
        // No site is left (the empty context is current): the live view ends.
        bool liveEnds = false;
        // The running mosaic ends with the close: no site is left, or no open site has cameras in
        // it. Told so that no hearer reads another's state to find it out.
        bool mosaicEnds = false;
    };
    // A lost site's slot has closed and the window has settled after it.
    struct LostSiteClosed {
        std::string siteId;
    };
    // The window takes its search layout (search) or its live layout again, before it places its
    // controls for it.
    struct LayoutChanged {
        bool search = false;
    };

    // What hears one kind of notice.
    template <class Notice> class Hearer {
    public:
        virtual ~Hearer() = default;
        virtual void Hear(const Notice& notice) = 0;
    };

    // A hearer subscribed to its notice for as long as this lives.
    template <class Notice> class Subscription {
    public:
        Subscription(CMainWindowNotices& notices, Hearer<Notice>& hearer)
            : m_notices(notices), m_hearer(hearer) {
            m_notices.HearersOf<Notice>().push_back(&m_hearer);
        }
        ~Subscription() { std::erase(m_notices.HearersOf<Notice>(), &m_hearer); }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        CMainWindowNotices& m_notices;
        Hearer<Notice>& m_hearer;
    };

    // Tells every hearer of the notice. A hearer told may end another's subscription: the one
    // that has left meanwhile is not told.
    template <class Notice> void Tell(const Notice& notice) {
        auto& hearers = HearersOf<Notice>();
        const std::vector<Hearer<Notice>*> now = hearers;
        for (Hearer<Notice>* hearer : now)
            if (std::find(hearers.begin(), hearers.end(), hearer) != hearers.end())
                hearer->Hear(notice);
    }

private:
    template <class Notice> std::vector<Hearer<Notice>*>& HearersOf() {
        return std::get<std::vector<Hearer<Notice>*>>(m_hearers);
    }

    std::tuple<std::vector<Hearer<SiteAdopted>*>, std::vector<Hearer<SiteClosing>*>,
               std::vector<Hearer<SiteClosed>*>, std::vector<Hearer<LostSiteClosed>*>,
               std::vector<Hearer<LayoutChanged>*>>
        m_hearers;
};
