/*
 * Splits a filter string into pairs and runs the file dialog as a loop around the prompter. The
 * constructor copies its strings and points the public record at those copies; DoModal reads the
 * record when it is called, so fields set in between count. Each answer is completed with the
 * default extension, then checked against the flags, and a refused one leads back to the question.
 * The accepted path is kept, and the getters cut their parts from it.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ui {

// The text after the last bar is pushed too, so "Text|*.txt" without closing bars still gives its
// pair. "a|*.x||" becomes a, *.x and two empty parts, and the pairing stops at the first of those.
// A description with no pattern after it is dropped; a null or empty filter gives no pairs.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const char* filter) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!filter)
        return out;
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = filter; *c; ++c) {
        if (*c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    parts.push_back(part);
    // Pairs until the empty part that ends the filter.
    for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

} // namespace ui

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(openFileDialog != FALSE), m_defExt(defExt ? defExt : ""), m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""), m_filters(ui::ParseFileFilter(filter)) {
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    // This pointer and lpstrDefExt point into the dialog's own strings, so they hold only as long
    // as the dialog does.
    m_ofn.lpstrFilter = m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = m_defExt.c_str();
}

INT_PTR CFileDialog::DoModal() {
    ui::FileRequest request;
    request.open = m_open;
    request.owner = m_ofn.hwndOwner;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_open ? "Open" : "Save As");
    request.folder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    request.fileName = m_fileName;
    request.defaultExtension = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
    request.filters = m_filters;
    // The index is 1-based, so a zero left by the caller is taken as the first filter.
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1);
    request.flags = m_ofn.Flags;
    for (;;) {
        std::string path;
        const int answer = ui::OnUiThread([&] { return ui::CurrentPrompter().AskFile(request, path); });
        if (answer != IDOK || path.empty())
            return IDCANCEL;
        // "notes" with the default "txt" becomes "notes.txt", while "report.v2" already has an
        // extension and stays. The checks below see the completed name.
        fs::path chosen(path);
        // A name typed without an extension takes the default one.
        if (!request.defaultExtension.empty() && !chosen.has_extension())
            chosen += "." + request.defaultExtension;
        std::error_code ec;
        // With an error code passed, a failed lookup reads as "does not exist" instead of
        // throwing.
        const bool exists = fs::exists(chosen, ec);
        const std::string name = chosen.string();
        // A bare file name has no parent path and skips this check.
        if ((request.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !chosen.parent_path().empty() &&
            !fs::is_directory(chosen.parent_path(), ec)) {
            ::MessageBox(request.owner, name + "\nPath does not exist.\nCheck the path and try again.",
                         request.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (m_open && (request.flags & OFN_FILEMUSTEXIST) && !exists) {
            ::MessageBox(request.owner, name + "\nFile not found.\nCheck the file name and try again.",
                         request.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // Answering No asks for another name; it does not cancel the dialog.
        if (!m_open && (request.flags & OFN_OVERWRITEPROMPT) && exists &&
            ::MessageBox(request.owner, name + " already exists.\nDo you want to replace it?",
                         request.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            continue;
        // Stored only on acceptance, so a cancelled run leaves the earlier path in place.
        m_path = name;
        m_ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
        return IDOK;
    }
}

std::string CFileDialog::GetFileName() const {
    return fs::path(m_path).filename().string();
}

// For "archive.tar.gz" this gives "gz", and GetFileTitle gives "archive.tar": only the last
// extension counts.
std::string CFileDialog::GetFileExt() const {
    const std::string ext = fs::path(m_path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::string CFileDialog::GetFileTitle() const {
    return fs::path(m_path).stem().string();
}

std::string CFileDialog::GetFolderPath() const {
    return fs::path(m_path).parent_path().string();
}
