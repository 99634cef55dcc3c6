// The printer contexts of the print dialog and the printing calls of CDC on them.
#include "platform/ui/DC.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include "platform/base/StationRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace ui {

// One printer context: its printer and the painter of the document being printed.
class PrinterContext {
public:
    explicit PrinterContext(std::unique_ptr<QPrinter> printer) : printer(std::move(printer)) {}
    ~PrinterContext() {
        if (painter.isActive())
            painter.end();
    }
    // Declared before the painter, so it is destroyed after it: a QPainter must not outlive the
    // device it paints on.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    // A page is open only inside a document. The painter follows neither flag exactly: it becomes
    // active with the first page and stays so between pages, until EndDoc or AbortDoc.
    bool inDoc = false;
    bool inPage = false;
    // Pages started in the current document; 0 tells StartPage to begin the painter instead of
    // asking for a new page.
    int pages = 0;
};

namespace {

std::mutex g_lock;
// The live contexts, guarded by g_lock. A handle is just the pointer's value, so being in this set
// is what tells a printer context from another handle or a deleted one.
std::set<PrinterContext*> g_contexts;

// Looks the value up without following it, so a foreign or deleted handle gives null. The lock
// covers the lookup alone: the context must not be deleted while the caller uses it.
PrinterContext* Context(HDC hdc) {
    std::lock_guard guard(g_lock);
    auto* context = reinterpret_cast<PrinterContext*>(hdc);
    return g_contexts.count(context) ? context : nullptr;
}

// Ownership passes to the handle here; DeleteDC takes it back.
HDC Register(std::unique_ptr<PrinterContext> context) {
    std::lock_guard guard(g_lock);
    PrinterContext* raw = context.release();
    g_contexts.insert(raw);
    return reinterpret_cast<HDC>(raw);
}

// The file a document goes to when there is no printer: in the station's prints folder, under a
// name no earlier print has taken (a print never replaces the one before it).
QString DefaultPdf(const QString& docName) {
    QString folder = QString::fromStdString((plat::StationRoot() / "prints").string());
    // The folder is made on first use; where it cannot be, the home folder takes its place, as a
    // file in a missing folder cannot be written.
    if (!QDir().mkpath(folder))
        folder = QDir::homePath();
    QString name = docName.trimmed();
    // Letters and digits of any script stay: "Cam 1: 12/05" becomes "Cam 1_ 12_05", with no slash
    // left to be read as a folder.
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != ' ' && c != '-' && c != '_')
            c = '_';
    // "Printing Image..." makes "Printing Image", not a name ending in marks.
    while (!name.isEmpty() && (name.back() == '_' || name.back() == ' '))
        name.chop(1);
    // A title made wholly of marks, such as "...", has been cut down to nothing by now.
    if (name.isEmpty())
        name = "document";
    QString path = folder + "/" + name + ".pdf";
    // With "print.pdf" and "print-2.pdf" in the folder, the loop stops at "print-3.pdf".
    for (int n = 2; QFileInfo::exists(path) && n < 100000; ++n)
        path = folder + "/" + name + "-" + QString::number(n) + ".pdf";
    return path;
}

// The PDF file of the last document finished, until it is taken.
std::mutex g_printedLock;
std::string g_printedFile;

// A QPrinter cannot be copied, so its settings are carried over one by one; one not listed here
// keeps the new printer's default. The printer name is set for native output only, because
// setPrinterName can itself change the output format.
void CopySettings(const QPrinter& from, QPrinter& to) {
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setColorMode(from.colorMode());
    to.setResolution(from.resolution());
    to.setDocName(from.docName());
}

} // namespace

bool HasPrinter() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

// Empties the name as it reads it, so a finished document is reported once and a second call gives
// an empty string.
std::string TakePrintedFile() {
    std::lock_guard guard(g_printedLock);
    return std::exchange(g_printedFile, std::string());
}

} // namespace ui

// Detach the context from its CDC first, as the CDC would keep a pointer to freed memory. A
// document still open is ended by the context's destructor.
BOOL DeleteDC(HDC hdc) {
    ui::PrinterContext* context = ui::Context(hdc);
    if (!context)
        return FALSE;
    {
        // Context() has already released g_lock, which cannot be locked twice by one thread.
        // Erasing before deleting makes the handle unknown before its memory goes.
        std::lock_guard guard(ui::g_lock);
        ui::g_contexts.erase(context);
    }
    delete context;
    return TRUE;
}

CDC* CDC::FromHandle(HDC hdc) {
    // A printer context is used through a CDC attached to it, never by its handle alone.
    return ui::Context(hdc) ? nullptr : reinterpret_cast<CDC*>(hdc);
}

// Takes a live printer context, and only into a CDC that has no printer, painter or memory bitmap
// yet.
BOOL CDC::Attach(HDC hdc) {
    ui::PrinterContext* context = ui::Context(hdc);
    if (!context || m_printer || m_painter || m_memory)
        return FALSE;
    m_printer = context;
    // A context detached between StartPage and EndPage goes on with the same page.
    if (context->inPage)
        BeginPainter(&context->painter, false);
    return TRUE;
}

// Gives the handle back without ending the document or page: the flags stay in the context, so a
// later Attach can continue. The caller must still pass the handle to DeleteDC.
HDC CDC::Detach() {
    if (!m_printer)
        return nullptr;
    if (m_painter == &m_printer->painter)
        EndPainter();
    return reinterpret_cast<HDC>(std::exchange(m_printer, nullptr));
}

int CDC::StartDoc(const char* docName) {
    DOCINFO info{sizeof(DOCINFO), docName, nullptr};
    return StartDoc(&info);
}

// Only prepares the printer; painting starts with StartPage, since Qt wants the format and file
// name set before the painter begins. A given output path wins and forces PDF, a file name already
// set is kept, and a PDF printer without one gets a new name.
int CDC::StartDoc(const DOCINFO* info) {
    if (!m_printer || m_printer->inDoc)
        return SP_ERROR;
    QPrinter& printer = *m_printer->printer;
    const QString name = QString::fromUtf8(info && info->lpszDocName ? info->lpszDocName : "");
    printer.setDocName(name);
    if (info && info->lpszOutput) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(info->lpszOutput));
    } else if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        printer.setOutputFileName(ui::DefaultPdf(name));
    }
    m_printer->inDoc = true;
    m_printer->pages = 0;
    return 1;
}

int CDC::StartPage() {
    if (!m_printer || !m_printer->inDoc || m_printer->inPage)
        return 0;
    ui::PrinterContext& c = *m_printer;
    // The first page opens the document through the painter, later ones break the page. The
    // counter and flag change only after success, so after a failed begin the next call tries to
    // begin again.
    if (c.pages == 0) {
        if (!c.painter.begin(c.printer.get()))
            return 0;
    } else if (!c.printer->newPage()) {
        return 0;
    }
    ++c.pages;
    c.inPage = true;
    BeginPainter(&c.painter, false);
    return 1;
}

// Does not tell the printer: the page break comes from the next StartPage, so the last page is not
// followed by a blank one.
int CDC::EndPage() {
    if (!m_printer || !m_printer->inPage)
        return 0;
    m_printer->inPage = false;
    EndPainter();
    return 1;
}

int CDC::EndDoc() {
    if (!m_printer || !m_printer->inDoc)
        return SP_ERROR;
    if (m_printer->inPage)
        EndPage();
    // Cleared before the painter ends, so the context can take another StartDoc even when writing
    // fails.
    m_printer->inDoc = false;
    // The document is written when its painter ends; one without pages writes nothing.
    const bool wrote = m_printer->painter.isActive();
    const bool ok = !wrote || m_printer->painter.end();
    // A document that went to a file instead of a printer: the file is kept to be named to the
    // person, who would otherwise not know where the page went.
    const QPrinter& printer = *m_printer->printer;
    if (ok && wrote && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        std::lock_guard guard(ui::g_printedLock);
        ui::g_printedFile = printer.outputFileName().toStdString();
    }
    return ok ? 1 : SP_ERROR;
}

int CDC::AbortDoc() {
    if (!m_printer || !m_printer->inDoc)
        return SP_ERROR;
    EndPainter();
    // Aborted while the painter is still active, as ending the painter first would finish the
    // document. The remembered PDF name is left alone, so a cancelled document is not reported as
    // printed.
    m_printer->printer->abort();
    if (m_printer->painter.isActive())
        m_printer->painter.end();
    m_printer->inDoc = m_printer->inPage = false;
    return 1;
}

int CDC::GetDeviceCaps(int index) const {
    if (m_printer) {
        const QPrinter& p = *m_printer->printer;
        // The page is the printable area and the paper the whole sheet, both in pixels at the
        // printer's resolution. At 300 dpi a left margin of 25.4 mm gives a PHYSICALOFFSETX of
        // 300.
        const QRect page = p.pageLayout().paintRectPixels(p.resolution());
        const QRect paper = p.pageLayout().fullRectPixels(p.resolution());
        const QRectF pageMm = p.pageLayout().paintRect(QPageLayout::Millimeter);
        switch (index) {
        case HORZRES:
            return page.width();
        case VERTRES:
            return page.height();
        case HORZSIZE:
            // Whole millimetres, cut and not rounded: 209.9 becomes 209.
            return static_cast<int>(pageMm.width());
        case VERTSIZE:
            return static_cast<int>(pageMm.height());
        case LOGPIXELSX:
        case LOGPIXELSY:
            return p.resolution();
        case PHYSICALWIDTH:
            return paper.width();
        case PHYSICALHEIGHT:
            return paper.height();
        case PHYSICALOFFSETX:
            return page.left();
        case PHYSICALOFFSETY:
            return page.top();
        case BITSPIXEL:
            return 24;
        default:
            return 0;
        }
    }
    return m_invalid ? 0 : ui::ScreenDeviceCaps(index);
}

int CDC::SetStretchBltMode(int mode) {
    return std::exchange(m_stretchMode, mode);
}

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent)
    : m_flags(flags), m_owner(parent ? parent->m_hWnd : nullptr) {}

CPrintDialog::~CPrintDialog() = default;

// Sets up a printer, lets the prompter change it and records the choice. After a cancel the
// printer object remains, so GetCopies still answers, but m_chosen keeps GetDevMode and
// CreatePrinterDC at null.
INT_PTR CPrintDialog::DoModal() {
    return ui::OnUiThread([&]() -> INT_PTR {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setResolution(ui::kPrintDpi);
        if (!ui::HasPrinter()) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(ui::DefaultPdf("print"));
        }
        m_chosen = ui::CurrentPrompter().AskPrint(m_owner, m_flags, *m_printer) == IDOK;
        if (!m_chosen)
            return IDCANCEL;
        const std::string name = GetDeviceName();
        std::memset(&m_devMode, 0, sizeof m_devMode);
        // One byte less than the field is copied into zeroed memory, so a name too long is cut but
        // still ends in a zero.
        std::strncpy(m_devMode.dmDeviceName, name.c_str(), sizeof m_devMode.dmDeviceName - 1);
        m_devMode.dmOrientation = m_printer->pageLayout().orientation() == QPageLayout::Landscape
                                      ? DMORIENT_LANDSCAPE
                                      : DMORIENT_PORTRAIT;
        m_devMode.dmCopies = static_cast<short>(m_printer->copyCount());
        m_devMode.dmPrintQuality = static_cast<short>(m_printer->resolution());
        return IDOK;
    });
}

// Returns the same handle on repeated calls; once that has gone through DeleteDC, Context no
// longer knows it and a new one is made.
HDC CPrintDialog::GetPrinterDC() {
    if (!m_dc || !ui::Context(m_dc))
        m_dc = CreatePrinterDC();
    return m_dc;
}

// Each call builds a context with a QPrinter of its own, so it can outlive the dialog. The dialog
// does not free it: the caller does, with DeleteDC.
HDC CPrintDialog::CreatePrinterDC() {
    if (!m_chosen || !m_printer)
        return nullptr;
    return ui::OnUiThread([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ui::CopySettings(*m_printer, *printer);
        m_dc = ui::Register(std::make_unique<ui::PrinterContext>(std::move(printer)));
        return m_dc;
    });
}

LPDEVMODE CPrintDialog::GetDevMode() {
    return m_chosen ? &m_devMode : nullptr;
}

std::string CPrintDialog::GetDeviceName() const {
    if (!m_printer)
        return {};
    return m_printer->outputFormat() == QPrinter::PdfFormat ? std::string("PDF")
                                                            : m_printer->printerName().toStdString();
}

int CPrintDialog::GetCopies() const {
    return m_printer ? m_printer->copyCount() : 0;
}

// Tells the dialog's own file name; a path that StartDoc sets goes to the context's separate
// printer and does not show here.
std::string CPrintDialog::GetOutputFile() const {
    return m_printer && m_printer->outputFormat() == QPrinter::PdfFormat
               ? m_printer->outputFileName().toStdString()
               : std::string();
}
