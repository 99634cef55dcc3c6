// The bookmark dialog (template 270): the site's bookmarks as time and description, fetched from
// the site when it opens, a bookmark of the current playback moment added, bookmarks deleted, the
// playback moved to one; Ok writes Bookmark.vbk of the site folder and sends it to the site. A list
// is written and sent only when it came from the site or the operator changed it, so a failed
// fetch never empties the site's bookmarks.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/common/windows/EditListCtrl.h"
#include "source/center/tools/BookmarkFile.h"

#include <string>
#include <vector>

// What the dialog needs of the main window and the current session.
class CBookmarkHost {
public:
    virtual ~CBookmarkHost() = default;
    // The site folder (a path as the client builds it, ending in '\').
    virtual std::string SiteFolder() = 0;
    // Fetches the site's Bookmark.vbk into the site folder when the session is connected and the
    // site is new enough; true only when the site's file came (a failure keeps the local copy).
    virtual bool DownloadBookmarks() = 0;
    // Sends the site folder's Bookmark.vbk to the site; true when the site took it.
    virtual bool UploadBookmarks() = 0;
    // The current playback time as a bookmark's time text (the site's local time, seconds 00).
    virtual std::string CurrentTimeText() = 0;
    // Moves the search panel and the playback to the time (the site's local time).
    virtual void GoToTime(const BookmarkTimeFields& time) = 0;
    virtual void ShowBusy(bool show) = 0;
    // The caption of the dialog's messages: the skin's product title.
    virtual std::string ProductTitle() = 0;
};

class CBookmarkDlg : public CDialog {
public:
    enum { IDD = 270 };
    static constexpr int IDC_TITLE = 1667;
    static constexpr int IDC_ADD = 1605;
    static constexpr int IDC_DELETE = 1670;
    static constexpr int IDC_DELETE_ALL = 1671;
    static constexpr int IDC_GOTO = 1672;
    // The list is made when the dialog opens (it has no place in the template).
    static constexpr int IDC_LIST = 1700;
    static constexpr unsigned IDS_ALREADY_BOOKMARKED = 63212;
    static constexpr unsigned IDS_UPLOAD_FAILED = 63214;

    CBookmarkDlg(CBookmarkHost& host, CWnd* parent = nullptr);

    CEditListCtrl& GetList() { return m_list; }
    // The rows as the list holds them now.
    std::vector<BOOKMARK_ENTRY> GetEntries() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {} // Esc leaves the dialog open: Ok is the way out
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnGoto();

private:
    void InsertRow(int index, const BOOKMARK_ENTRY& entry);
    std::string FilePath() const;

    CBookmarkHost& m_host;
    CEditListCtrl m_list;
    std::vector<BOOKMARK_ENTRY> m_loaded; // what the list held when it opened
    bool m_bFromSite = false;
    bool m_bChanged = false;
};

class CServiceManager;
// The session's side of the host: the site's file fetched into the site folder (only from a
// connected site of version "4.120 Patch2" or later) and sent back. Both wait for the site: call
// them off the window's thread.
inline constexpr const char* kBookmarkSiteVersion = "4.120 Patch2";
bool FetchSiteBookmarks(CServiceManager* session);
bool SendSiteBookmarks(CServiceManager* session);
