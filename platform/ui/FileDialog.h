// The file open and save dialogs (through the prompter, so tests answer them): a filter in the
// class library's form ("Text files (*.txt)|*.txt|All files|*.*||"), a default extension added to a
// name typed without one, and the checks the flags ask for (the file must exist; replace an
// existing one?) made on the answer, asking again when it fails them.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string>
#include <vector>

class CWnd;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The parts of the dialog's record that callers set before DoModal.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    const char* lpstrFilter; // the filter as the constructor split it (read only)
    DWORD nFilterIndex;      // 1-based; the filter the user chose after DoModal
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    const char* lpstrDefExt;
};

namespace ui {

// What a file dialog asks: the prompter answers IDOK with the chosen path, or IDCANCEL.
struct FileRequest {
    bool open = true;
    HWND owner = nullptr;
    std::string title;
    std::string folder;
    std::string fileName;
    std::string defaultExtension;
    std::vector<std::pair<std::string, std::string>> filters; // description, patterns ("*.txt;*.log")
    int filterIndex = 1;
    DWORD flags = 0;
};

// "a|*.x|b|*.y||" as pairs of description and patterns.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const char* filter);

} // namespace ui

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a path chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    // The full path chosen; its last part; its extension (no dot); its last part without extension;
    // its folder.
    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;
    std::string GetFolderPath() const;

    OPENFILENAME m_ofn{};

private:
    bool m_open;
    std::string m_defExt;
    std::string m_fileName;
    std::string m_filter;
    std::vector<std::pair<std::string, std::string>> m_filters;
    std::string m_path;
};
