/*
 * Hands each main-window event to the current subscribers in the order they subscribed. A
 * Subscription enters its subscriber in the shared list for its own lifetime, and each event
 * method gives Tell a lambda that calls the subscriber's method of the same name.
 */
#include "source/center/common/windows/MainWindowNotices.h"

#include <algorithm>

CMainWindowNotices::Subscription::Subscription(CMainWindowNotices& notices, Subscriber& subscriber)
    : m_notices(notices), m_subscriber(subscriber) {
    m_notices.m_subscribers.push_back(&m_subscriber);
}

CMainWindowNotices::Subscription::~Subscription() {
    // Removes every equal entry, so a subscriber entered twice is gone when its first subscription
    // ends.
    std::erase(m_notices.m_subscribers, &m_subscriber);
}

template <class Call> void CMainWindowNotices::Tell(Call call) {
    // A subscriber told may end another's subscription: the list is walked as a copy, and one
    // that has left meanwhile is not told.
    const std::vector<Subscriber*> now = m_subscribers;
    // A subscriber added during this walk is not in the copy and first hears the next notice.
    for (Subscriber* subscriber : now)
        if (std::find(m_subscribers.begin(), m_subscribers.end(), subscriber) != m_subscribers.end())
            call(*subscriber);
}

void CMainWindowNotices::SiteAdopted(const AdoptedSite& adopted) {
    Tell([&adopted](Subscriber& s) { s.SiteAdopted(adopted); });
}

void CMainWindowNotices::SiteClosing(const std::string& siteId, bool lost) {
    Tell([&siteId, lost](Subscriber& s) { s.SiteClosing(siteId, lost); });
}

void CMainWindowNotices::SiteClosed() {
    Tell([](Subscriber& s) { s.SiteClosed(); });
}

void CMainWindowNotices::LostSiteClosed() {
    Tell([](Subscriber& s) { s.LostSiteClosed(); });
}

void CMainWindowNotices::LayoutChanged(bool search) {
    Tell([search](Subscriber& s) { s.LayoutChanged(search); });
}
