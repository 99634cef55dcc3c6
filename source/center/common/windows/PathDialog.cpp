/*
 * Runs a Qt directory dialog as a modal window with its own path edit, status label, OK and
 * Cancel. DoModal builds the widget, binds it to the window and hands a PathDialogRun to the
 * prompter; a folder selected in the list passes through ToStoredPath into the edit. OK from the
 * button and the widget's own accept both arrive in OnCommand and reach OnOK, which has
 * MakeSurePathExists check the typed text before the widget closes. OnOK alone sets m_bChosen,
 * from which the run's result and DoModal's answer are taken.
 */
#include "source/center/common/windows/PathDialog.h"

#include "platform/base/DriveMap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiThread.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// A name of a folder may not start or end with these, nor hold the second set anywhere.
constexpr const char* kBadEnds = "\t .";
constexpr const char* kBadChars = "\"*/:<>?\\|";

// The dialog of the picker: its own accept goes through the picker's OK handling.
class PickerWidget : public QFileDialog {
public:
    explicit PickerWidget(QWidget* parent) : QFileDialog(parent) {}
    HWND hwnd = nullptr;
    // Set by done however the dialog closes, so that PathDialogRun neither starts a loop for a
    // closed dialog nor closes it twice.
    bool finished = false;
    // The base accept would close the dialog with Qt's own choice. Posing as a click on OK sends
    // Enter or a double click through the same checks as the button. It needs hwnd, which DoModal
    // sets once the widget is adopted.
    void accept() override { ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
    void done(int result) override {
        finished = true;
        QFileDialog::done(result);
    }
};

// Puts the folder into a message text in place of its "%s" marks.
std::string Fill(const char* format, const char* path) {
    // The search resumes behind the inserted folder, so a folder name that itself holds "%s" is
    // not expanded again and the loop ends. A null format or folder counts as empty text.
    std::string text = format ? format : "";
    const std::string folder = path ? path : "";
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + folder.size()))
        text.replace(at, 2, folder);
    return text;
}

// True for exactly a letter, a colon and a backslash: "D:\" is a root, "D:" and "D:\a" are not.
bool IsDriveRoot(const std::string& p) {
    return p.size() == 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
}

} // namespace

// A modal run of the picker for the prompter.
class PathDialogRun : public ui::ModalRun {
public:
    PathDialogRun(CPathDialog& dialog, PickerWidget* widget) : m_dialog(dialog), m_widget(widget) {}
    CWnd* Window() override { return &m_dialog; }
    int RunLoop() override {
        // The run may have been ended before its loop starts; exec would then open a dialog that
        // nobody closes.
        if (m_widget && !m_widget->finished)
            m_widget->exec();
        return Result();
    }
    void End(int result) override {
        // The value given here only picks Qt's own code. Result reads m_bChosen, so ending with
        // IDOK without an accepted path still counts as a cancel.
        if (m_widget && !m_widget->finished)
            m_widget->done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
    }
    bool Ended() const override { return !m_widget || m_widget->finished; }
    int Result() const override { return m_dialog.m_bChosen ? IDOK : IDCANCEL; }

private:
    CPathDialog& m_dialog;
    PickerWidget* m_widget;
};

CPathDialog::CPathDialog(const char* caption, const char* title, const char* initialFolder, CWnd* owner)
    : m_strCaption(caption ? caption : ""), m_strTitle(title ? title : ""),
      m_strInitial(initialFolder ? initialFolder : ""), m_pOwner(owner) {
    MapControl(EN_CHANGE, kEditId, [this] { UpdateOk(); });
}

CPathDialog::~CPathDialog() {
    if (m_hWnd)
        DestroyWindow();
}

// The ends are checked apart from the middle: "site.1" is valid, while "site1.", " site1" and
// ".site" are not. This also refuses "." and "..", so a path that passes Touch cannot climb out of
// its folder.
int CPathDialog::IsFileNameValid(const char* component) {
    if (!component || !*component)
        return 0;
    const std::string name = component;
    if (std::strchr(kBadEnds, name.front()) || std::strchr(kBadEnds, name.back()))
        return 0;
    return name.find_first_of(kBadChars) == std::string::npos ? 1 : 0;
}

int CPathDialog::ConcatPath(std::string* buffer, const char* component) {
    if (!buffer || buffer->size() < 3)
        return 1;
    if (component) {
        // A root already ends with its separator: "D:\" and "backup" give "D:\backup", and adding
        // "site1" then gives "D:\backup\site1". A null component leaves the buffer as it is and
        // still answers 0; the component's name is not checked.
        if (!IsDriveRoot(*buffer))
            *buffer += '\\';
        *buffer += component;
    }
    return 0;
}

// Walks the path from the root down. For "D:\backup\site1" the first round takes "backup" and
// works on "D:\backup", the second takes "site1" and works on the whole path. Without testOnly,
// folders made before a failure stay on the disk.
int CPathDialog::Touch(const char* path, bool testOnly) {
    if (!path)
        return 1;
    const std::string p = path;
    if (p.size() <= 2 || !std::isalpha(static_cast<unsigned char>(p[0])) || p[1] != ':' || p[2] != '\\')
        return 1;
    std::error_code ec;
    if (p.size() == 3) {
        // A root has no component to check, and it is never created: a drive whose folder does not
        // exist answers 2.
        if (testOnly)
            return 0;
        return std::filesystem::is_directory(plat::DriveFolder(p[0]), ec) ? 0 : 2;
    }
    // Each component after the root is checked and, unless only testing, made.
    size_t start = 3;
    while (start < p.size()) {
        const size_t end = p.find('\\', start);
        const std::string component =
            p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Two separators in a row give an empty component, which is refused here as invalid.
        if (!IsFileNameValid(component.c_str()))
            return 1;
        if (!testOnly) {
            const std::string upTo = p.substr(0, end == std::string::npos ? p.size() : end);
            const std::filesystem::path local = plat::ToLocalPath(upTo);
            // The outcome of the creation is not looked at, since an existing folder is no
            // failure; the directory test below decides. A plain file of that name fails it and
            // gives 2.
            std::filesystem::create_directory(local, ec);
            if (!std::filesystem::is_directory(local, ec))
                return 2;
        }
        if (end == std::string::npos)
            return 0;
        start = end + 1;
    }
    return 1; // the path ends with a separator
}

int CPathDialog::MakeSurePathExists(const char* path, const char* missingText, const char* invalidText,
                                    const char* cannotText) {
    // The test pass comes first, so an invalid path is reported before the user is asked and
    // before any folder is made. A null path answers 1 here and so never reaches the disk check.
    int result = Touch(path, true);
    if (result == 0) {
        std::error_code ec;
        if (!std::filesystem::is_directory(plat::ToLocalPath(path), ec)) {
            // Declining ends with -1 and no further message, because the user already knows the
            // folder is missing.
            if (AfxMessageBox(Fill(missingText, path), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return -1;
            result = Touch(path, false);
        }
    }
    if (result != 0) {
        AfxMessageBox(Fill(result == 1 ? invalidText : cannotText, path), MB_OK | MB_ICONEXCLAMATION);
        return result;
    }
    return 0;
}

// Tries the drives from A to Z and takes the first whose folder holds the path. If D stood for
// /data/d, "/data/d/backup/site1" would leave "backup/site1" and become "D:\backup\site1". Both
// sides are made canonical first, so that links and dots do not spoil the comparison.
std::string CPathDialog::ToStoredPath(const std::string& localPath) {
    std::error_code ec;
    const std::filesystem::path local = std::filesystem::weakly_canonical(localPath, ec);
    if (ec || localPath.empty())
        return {};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::filesystem::path folder = plat::DriveFolder(letter);
        if (!std::filesystem::is_directory(folder, ec))
            continue;
        const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
        const std::filesystem::path rest = local.lexically_relative(root);
        // A relative path that begins with ".." lies outside this drive's folder.
        if (ec || rest.empty() || *rest.begin() == "..")
            continue;
        std::string stored = std::string(1, letter) + ":\\";
        // "." means the drive's folder itself, whose stored form is the bare root.
        if (rest != ".") {
            std::string tail = rest.generic_string();
            for (char& c : tail)
                if (c == '/')
                    c = '\\';
            stored += tail;
        }
        return stored;
    }
    return {};
}

void CPathDialog::UpdateOk() {
    // The edit is created before the button, so a change may be reported while there is no button
    // to enable.
    if (m_ok.m_hWnd)
        m_ok.EnableWindow(m_edit.GetWindowTextLength() > 0 ? TRUE : FALSE);
}

// A selected folder that no drive holds counts as none.
void CPathDialog::OnSelectionChanged(const std::string& localPath) {
    const std::string stored = ToStoredPath(localPath);
    if (m_status)
        m_status->setText(QString::fromStdString(stored));
    m_edit.SetWindowText(stored);
    m_ok.EnableWindow(stored.empty() ? FALSE : TRUE);
}

void CPathDialog::OnOK() {
    std::string text = m_edit.GetWindowText();
    // Leaves room for a terminating zero within kMaxPath, the same limit the edit is given: at
    // most 259 characters.
    if (text.size() > kMaxPath - 1)
        text.resize(kMaxPath - 1);
    m_strPath = text;
    // On a refusal or a declined creation the dialog stays open with the text in place to be
    // corrected. m_strPath is already set by then, so callers must go by DoModal's answer and not
    // by a non-empty path.
    if (MakeSurePathExists(text.c_str(), kFolderMissing, kInvalidName, kCannotCreate) != 0) {
        m_edit.SetFocus();
        return;
    }
    m_bChosen = true;
    if (auto* widget = static_cast<PickerWidget*>(GetWidget()))
        widget->done(QDialog::Accepted);
}

BOOL CPathDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
        OnOK();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
        // m_bChosen stays false, so the run answers IDCANCEL.
        if (auto* widget = static_cast<PickerWidget*>(GetWidget()))
            widget->done(QDialog::Rejected);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

INT_PTR CPathDialog::DoModal() {
    return ui::OnUiThread([&]() -> INT_PTR {
        // A window that still exists means the picker is already open; a second run is refused.
        if (m_hWnd)
            return -1;
        m_bChosen = false;
        m_strPath.clear();
        auto* widget = new PickerWidget(m_pOwner ? m_pOwner->GetWidget() : nullptr);
        // Qt's own dialog is needed here: a native one has no child widgets to hide and no layout
        // to extend.
        widget->setOption(QFileDialog::DontUseNativeDialog);
        widget->setOption(QFileDialog::ShowDirsOnly);
        widget->setFileMode(QFileDialog::Directory);
        if (!m_strCaption.empty())
            widget->setWindowTitle(QString::fromStdString(m_strCaption));
        if (!AdoptWidget(widget, m_pOwner, 0, WS_POPUP | WS_CAPTION)) {
            delete widget;
            return -1;
        }
        // Must be set before the dialog runs, as accept sends its command to this window.
        widget->hwnd = m_hWnd;
        // The dialog's own buttons and name box give way to the picker's path edit and buttons.
        if (auto* box = widget->findChild<QDialogButtonBox*>())
            box->hide();
        for (const char* name : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"})
            if (auto* child = widget->findChild<QWidget*>(name))
                child->hide();
        auto* grid = qobject_cast<QGridLayout*>(widget->layout());
        // The picker's controls go into new rows below Qt's own; a column span of -1 stretches
        // them to the right edge.
        const int row = grid ? grid->rowCount() : 0;
        auto* title = new QLabel(QString::fromStdString(m_strTitle), widget);
        m_status = new QLabel(widget);
        m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 200, 20),
                      this, kEditId);
        m_edit.SetLimitText(kMaxPath - 1);
        m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 75, 23), this,
                    IDOK);
        m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 75, 23), this, IDCANCEL);
        if (grid) {
            auto* buttons = new QHBoxLayout;
            buttons->addStretch();
            buttons->addWidget(m_ok.GetWidget());
            buttons->addWidget(m_cancel.GetWidget());
            grid->addWidget(title, row, 0, 1, -1);
            grid->addWidget(m_status, row + 1, 0, 1, -1);
            grid->addWidget(m_edit.GetWidget(), row + 2, 0, 1, -1);
            grid->addLayout(buttons, row + 3, 0, 1, -1);
        }
        QObject::connect(widget, &QFileDialog::currentChanged,
                         [this](const QString& path) { OnSelectionChanged(path.toStdString()); });
        const std::string initial = m_strInitial.empty() ? QDir::currentPath().toStdString()
                                                         : plat::ToLocalPath(m_strInitial).string();
        widget->setDirectory(QString::fromStdString(initial));
        // Fills the edit and sets the OK button for the starting folder, before the user has
        // selected anything.
        OnSelectionChanged(initial);
        PathDialogRun run(*this, widget);
        ui::CurrentPrompter().RunModal(run);
        const bool chosen = m_bChosen;
        // The label is a child of the widget, so the pointer is dropped before the window goes.
        // The answer was copied out above.
        m_status = nullptr;
        DestroyWindow();
        return chosen ? IDOK : -1;
    });
}
