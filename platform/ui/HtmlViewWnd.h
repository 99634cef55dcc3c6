// A read-only window that shows a local HTML page (a program's help), with its links to other
// pages and anchors of the same folder followed inside it and links elsewhere left alone. It is
// the program's own viewer for where the desktop has no opener for HTML files. Its Close button
// under the page, and Escape, hide it: without a window manager it has no frame to close it by.
#pragma once

#include "platform/ui/Wnd.h"

#include <filesystem>
#include <string>

class CHtmlViewWnd : public CWnd {
public:
    CHtmlViewWnd() = default;

    // Makes the window, top-level and unowned, with its title and the text of its Close button,
    // and sizes it to fit the screen.
    BOOL Create(const std::string& title, const std::string& closeText = "Close");
    // Shows the page from its top. False when the file cannot be read; the page shown before stays
    // then.
    BOOL Navigate(const std::filesystem::path& file);
    // The page shown (empty before the first), and its text as a person reads it.
    std::filesystem::path GetLocation() const;
    std::string GetPlainText() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;

private:
    std::string m_closeText;
};
