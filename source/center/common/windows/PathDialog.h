// A folder picker: a directory dialog with an edit box in which the user may type a path, and
// with checks that offer to create a missing folder. Paths are in the Windows form the client
// stores ("D:\backup\site1"); drive letters stand for the folders of the drive map.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"

#include <string>

class CPathDialog : public CWnd {
public:
    static constexpr int kEditId = 14148;
    static constexpr int kMaxPath = 260;

    // The three messages of the checks; each "%s" stands for the folder.
    static constexpr const char* kFolderMissing = "Folder \"%s\" is not exist.\n\nCreate?";
    static constexpr const char* kInvalidName =
        "Folder \"%s\" is not valid name.\n\nEnter another folder name.";
    static constexpr const char* kCannotCreate =
        "Folder \"%s\" can't be created.\n\nEnter another folder name.";

    CPathDialog(const char* caption, const char* title, const char* initialFolder, CWnd* owner);
    ~CPathDialog() override;
    // 1 (IDOK) when a folder was accepted, -1 otherwise.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_strPath; }

    // 0 when the folder exists or was created, -1 when the user declined to create it, 1 for an
    // invalid path, 2 when it cannot be created; the user is told of errors.
    static int MakeSurePathExists(const char* path, const char* missingText = kFolderMissing,
                                  const char* invalidText = kInvalidName,
                                  const char* cannotText = kCannotCreate);
    // 0 when the path is valid (and, unless testOnly, every folder of it exists or was made), 1
    // for an invalid path, 2 when a folder cannot be made.
    static int Touch(const char* path, bool testOnly);
    // 1 when one path component is a valid folder name, else 0.
    static int IsFileNameValid(const char* component);
    // Appends "\" (not after a drive root) and the component; 1 when the buffer is null or
    // shorter than 3 characters.
    static int ConcatPath(std::string* buffer, const char* component);

    // The Windows form of a local folder ("" when no drive holds it), and the reverse.
    static std::string ToStoredPath(const std::string& localPath);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    friend class PathDialogRun;
    void OnSelectionChanged(const std::string& localPath);
    void OnOK();
    void UpdateOk();

    std::string m_strCaption;
    std::string m_strTitle;
    std::string m_strInitial;
    CWnd* m_pOwner;
    std::string m_strPath;
    bool m_bChosen = false;
    bool m_bEnded = false;
    CEdit m_edit;
    CButton m_ok;
    CButton m_cancel;
    class QLabel* m_status = nullptr;
};
