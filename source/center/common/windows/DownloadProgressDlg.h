// The small "Downloading..." window of the text-data database download. Made modeless without a
// file name it only tells the operator that the list of databases is on its way. Run modally with
// a file name it fetches that database (".mdb") or package (".dat") from the current site on a
// worker, draws a growing line of dots meanwhile, and ends with IDOK when the file arrived or
// IDCANCEL when the fetch failed or the site's connection was lost.
#pragma once

#include "platform/base/Thread.h"
#include "platform/ui/Dialog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// The window that asked for the fetch: told 0 when the worker starts and 1 when the dialog ends.
class CDownloadNotifyOwner {
public:
    virtual ~CDownloadNotifyOwner() = default;
    virtual void NotifyDownloadState(int value) = 0;
};

// The site the file comes from, as the window needs it. Begin and IsConnected are called on the
// user-interface thread, the fetches on the window's worker.
class CDownloadSite {
public:
    virtual ~CDownloadSite() = default;
    // Holds the current site for one fetch; closed runs on the user-interface thread when the site
    // closes meanwhile. The site is not deleted before Done.
    virtual void Begin(std::function<void()> closed) = 0;
    // Fetches the database of that name with its parameter; false when it failed, when the name
    // is not a plain file name, or when no site is held.
    virtual bool FetchDatabase(const std::string& name, int parameter) = 0;
    // Fetches the package of that name; false when it failed or when no site is held.
    virtual bool FetchPackage(const std::string& name) = 0;
    // The fetch has returned: a close waiting for the site may go on.
    virtual void Done() = 0;
    // True while the held site is there and connected.
    virtual bool IsConnected() const = 0;
};

class CDownloadProgressDlg : public CDialog {
public:
    static constexpr UINT IDD = 163;
    static constexpr int kTextId = 1251;
    static constexpr UINT WM_DOWNLOAD_NOTIFY = 0xBD5;
    static constexpr UINT_PTR kDotTimer = 5555;
    static constexpr UINT kDotPeriodMs = 1000;
    // The dot counter wraps, and the line restarts, once it passes this.
    static constexpr int kMaxDots = 25;

    // site: where a fetch takes its file from; without one every fetch fails.
    explicit CDownloadProgressDlg(CDownloadNotifyOwner* owner = nullptr,
                                  std::unique_ptr<CDownloadSite> site = nullptr);
    ~CDownloadProgressDlg() override;

    // The list-only use: the window made modeless; its creator shows and destroys it.
    BOOL Create(CWnd* parent = nullptr) override;

    // What the caller sets before DoModal: the file, and the parameter of a database fetch (-1:
    // none, so nothing is fetched).
    std::string m_strFileName;
    int m_nParameter = -1;

    // The dot counter that every instance shares and keeps from one dialog to the next.
    static int GetDotCount() { return s_nDots; }
    // Set when the worker has ended (also when none was started).
    plat::Event& GetWorkerEndEvent() { return m_worker.EndEvent(); }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // While the fetch runs the window cannot be closed: only the fetch's end ends it.
    void OnOK() override;
    void OnCancel() override;
    LRESULT OnDownloadNotify(WPARAM value, LPARAM);

private:
    void DownloadThreadProc();
    // Waits, keeping the window served, until the worker has returned, and joins it.
    void JoinWorker();
    void NotifyOwner(int value);

    std::string m_strProgress;      // the text of 1251 while the worker runs
    std::atomic<int> m_nResult{-1}; // -1 running, 1 fetched, 0 failed
    plat::Thread m_worker;
    CDownloadNotifyOwner* m_pOwner;
    // The site held from the fetch's start: the window ends when it closes, and it is not deleted
    // before the worker's fetch has returned.
    std::unique_ptr<CDownloadSite> m_pSite;
    bool m_bFetching = false;

    static int s_nDots;
};
