// The print dialog (through the prompter, so tests answer it) and the printer device context it
// gives: a CDC attached to it prints documents page by page (StartDoc, StartPage, EndPage, EndDoc)
// and tells the page's size and resolution (GetDeviceCaps). With no printer on the machine the
// document goes to a PDF file.
#pragma once

#include "platform/ui/ScreenCaps.h"
#include "platform/ui/WinDefs.h"

#include <memory>
#include <string>

class CWnd;
class QPrinter;

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
inline constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;

// The printer's settings as the print code reads them.
struct DEVMODE {
    char dmDeviceName[32];
    short dmOrientation;
    short dmCopies;
    short dmPrintQuality; // dots per inch
};
using LPDEVMODE = DEVMODE*;

// The document record of CDC::StartDoc.
struct DOCINFO {
    int cbSize;
    const char* lpszDocName;
    const char* lpszOutput; // a file to print into; null: the printer chosen
};

// Stretch modes (CDC::SetStretchBltMode).
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Results of the document calls.
inline constexpr int SP_ERROR = -1;

// Ends a printer context made by GetPrinterDC or CreatePrinterDC (a document still open is ended).
BOOL DeleteDC(HDC hdc);

namespace ui {
// The printers on this machine: none means printing goes to PDF files, in the station's
// "prints" folder unless the print dialog names another file.
bool HasPrinter();
// The PDF file that the last document printed went to, once (empty when it went to a printer, or
// when it was taken already).
std::string TakePrintedFile();
// The resolution of printing (dots per inch).
inline constexpr int kPrintDpi = 600;
} // namespace ui

class CPrintDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly,
                          DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                        PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* parent = nullptr);
    virtual ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK when a printer was chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    // The context of the chosen printer, made on the first call after DoModal; the caller deletes it
    // (CDC::DeleteDC of a context attached to it, or ::DeleteDC). Null before an accepted DoModal.
    HDC GetPrinterDC();
    HDC CreatePrinterDC();
    // The chosen settings (valid while the dialog lives).
    LPDEVMODE GetDevMode();
    std::string GetDeviceName() const;
    int GetCopies() const;
    // The PDF file printing goes to when there is no printer; empty when printing to a printer.
    std::string GetOutputFile() const;

private:
    DWORD m_flags;
    HWND m_owner;
    std::unique_ptr<QPrinter> m_printer;
    bool m_chosen = false;
    HDC m_dc = nullptr;
    DEVMODE m_devMode{};
};
