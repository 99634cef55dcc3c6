// The site log viewer: a tree of the months and days for which the connected site keeps a log,
// the entries of the chosen day (downloaded when it is chosen), a comment stored with a clicked
// entry and sent back to the site, and the export of the listed day to a text file. Only month
// and day names of the site's own form become local paths; times show the site's clock.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "source/center/common/SiteHandle.h"
#include "source/center/session/SessionUse.h"

#include <cstdint>
#include <map>
#include <string>

class CViewLogDlg : public CDialog {
public:
    static constexpr UINT IDD = 332;
    static constexpr int IDC_TREE = 6589;
    static constexpr int IDC_LIST = 6590;
    static constexpr int IDC_COMMENT = 3170;
    static constexpr int IDC_ADD_COMMENTS = 1633;
    static constexpr int IDC_EXPORT = 5113;
    static constexpr int IDC_CLOSE = 3000;
    static constexpr int IDC_KEYBOARD = 1636;
    static constexpr const char* kRootText = "Log Records";
    static constexpr const char* kWaitText = "Downloading the log file, Please wait!";
    static constexpr const char* kExportFailedText = "Creating file failed!";
    static constexpr int32_t kSetupFileKind = 4096;

    // The station's on-screen keyboard, which the program that opens the viewer supplies.
    class Keyboard {
    public:
        virtual ~Keyboard() = default;
        // Brings the keyboard up over the owner (started, or restored when it runs).
        virtual void Show(CWnd* owner) = 0;
        // Takes the keyboard off the screen when it is on it.
        virtual void Hide() = 0;
    };

    // Works on site's session, which the opener hands it.
    CViewLogDlg(const SiteHandle& site, Keyboard& keyboard, CWnd* parent = nullptr);

    // The local day file shown now; empty until a day was loaded.
    const std::string& GetCurrentFile() const { return m_strCurrentFile; }
    // Writes the listed rows to path; false (after its message) when the file cannot be made.
    bool ExportToFile(const std::string& path);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnDestroy() override;

private:
    struct DAY_ITEM {
        std::string section; // the month's section ("january2004.logs")
        std::string file;    // "lg15012004.log"
    };

    void BuildLogTree();
    void SelectSiteToday();
    void OnSelChangedTree(NMHDR* header, LRESULT* result);
    void OnClickList(NMHDR* header, LRESULT* result);
    void OnAddComments();
    void OnExport();
    void LoadDayLog(const DAY_ITEM& day);
    void AddEntryRow(const std::string& user, int32_t time, const std::string& text,
                     const std::string& comment);

    Keyboard& m_keyboard;
    CTreeCtrl m_tree;
    CListCtrl m_list;
    // The current session when the viewer was made; the viewer ends when it closes.
    CSessionUse m_sessionUse;
    std::string m_strLogsFolder; // the site folder's "logs", as the session names folders
    int64_t m_nZoneOffset = 0;   // the site's clock less UTC
    HTREEITEM m_hRoot = nullptr;
    std::map<HTREEITEM, DAY_ITEM> m_days;
    DAY_ITEM m_loadedDay; // the day loaded last, whose file a comment goes into
    std::string m_strCurrentFile;
    // The entry clicked last since that load (-1: none), kept while the root or a month is
    // chosen: Add Comments then still stores the comment with it.
    int m_nSelectedRow = -1;
    int32_t m_nSelectedTime = 0;
};
