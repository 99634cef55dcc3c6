#include "platform/ui/Edit.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/EditTextValidator.h"
#include "platform/ui/HandleTable.h"

#include <algorithm>
#include <utility>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// The longest text of a one-line edit when no limit is set.
constexpr int kDefaultLimit = 30000;

void ApplyLineStyle(QLineEdit* edit, DWORD style, DWORD exStyle) {
    edit->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
    edit->setReadOnly(style & ES_READONLY);
    edit->setAlignment(((style & 3) == ES_CENTER)  ? Qt::AlignHCenter | Qt::AlignVCenter
                       : ((style & 3) == ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    edit->setFrame((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE));
    auto* validator = dynamic_cast<ui::EditTextValidator*>(const_cast<QValidator*>(edit->validator()));
    if ((style & ES_NUMBER) && !validator) {
        validator = new ui::EditTextValidator(edit);
        edit->setValidator(validator);
    }
    if (validator)
        validator->SetDigitsOnly(style & ES_NUMBER);
}

// The validator that holds a one-line edit's byte limit, made on first use.
ui::EditTextValidator& ValidatorOf(QLineEdit& edit) {
    auto* validator = dynamic_cast<ui::EditTextValidator*>(const_cast<QValidator*>(edit.validator()));
    if (!validator) {
        validator = new ui::EditTextValidator(&edit);
        edit.setValidator(validator);
    }
    return *validator;
}

// A change of a multi-line edit: where characters were added and how many.
struct Insertion {
    int at = 0;
    int added = 0;
};

// Cuts what was just added to a multi-line edit to the characters that fit its byte limit; true
// when it cut (the cut reports the change itself).
bool KeepWithinBytes(QPlainTextEdit& edit, Insertion insertion, int maxBytes) {
    const QString text = edit.toPlainText();
    const int at = std::clamp(insertion.at, 0, static_cast<int>(text.size()));
    const int added = std::min(insertion.added, static_cast<int>(text.size()) - at);
    const int keep = ui::EditTextValidator::FitInsertion(text.left(at), text.mid(at, added),
                                                         text.mid(at + added), maxBytes, true);
    if (keep >= added)
        return false;
    QTextCursor cut(edit.document());
    cut.setPosition(at + keep);
    cut.setPosition(at + added, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    edit.setTextCursor(cut);
    return true;
}

// Keeps the last lines of a multi-line edit, the caret after them. The text kept is set anew in
// one step, which costs what the lines kept cost: taking the oldest lines off one by one costs
// far more per line.
void KeepLastLines(QPlainTextEdit& edit, int lines) {
    QTextDocument* document = edit.document();
    QTextCursor kept(document->findBlockByNumber(std::max(0, document->blockCount() - lines)));
    kept.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    edit.setPlainText(kept.selection().toPlainText());
    edit.moveCursor(QTextCursor::End);
}

// The break that ended a line when its text was set, kept as the line's block state: a text given
// with lone LFs or CRs reads back with them. Any other state (the line the user broke, a text given
// with CR LF) reads back with CR LF, the break of a multi-line edit's text.
constexpr int kBreakLf = 1;
constexpr int kBreakCr = 2;

int BreakLength(const QTextBlock& block) {
    if (!block.next().isValid())
        return 0;
    return block.userState() == kBreakLf || block.userState() == kBreakCr ? 1 : 2;
}

const char* BreakText(const QTextBlock& block) {
    return block.userState() == kBreakLf ? "\n" : block.userState() == kBreakCr ? "\r" : "\r\n";
}

// The length of a line in the text's characters: its own and the break that ends it.
int TextLength(const QTextBlock& block) {
    return block.length() - 1 + BreakLength(block);
}

// Marks the lines from block on with the breaks of text, which was just inserted from block's
// start or inside it, as the document split it: CR LF, a lone CR and a lone LF each end a line.
// Answers the line in which text ends.
QTextBlock MarkBreaks(QTextBlock block, const QString& text) {
    for (qsizetype i = 0; i < text.size() && block.isValid(); ++i) {
        const QChar c = text[i];
        int state = -1;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        else if (c == u'\r')
            state = kBreakCr;
        else if (c == u'\n')
            state = kBreakLf;
        else if (c != QChar::ParagraphSeparator)
            continue;
        block.setUserState(state);
        block = block.next();
    }
    return block;
}

// The text as the edit answers it: the lines with their breaks.
QString MultiLineText(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        text += block.text();
        if (block.next().isValid())
            text += QLatin1String(BreakText(block));
    }
    return text;
}

int MultiLineLength(const QTextDocument& document) {
    int length = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        length += TextLength(block);
    return length;
}

// A position in the document as a position in the text the edit answers, and back; a text
// position inside a CR LF stands for the end of its line.
int ToTextPosition(const QTextDocument& document, int position) {
    const QTextBlock at = document.findBlock(position);
    int text = 0;
    for (QTextBlock block = document.begin(); block.isValid() && block != at; block = block.next())
        text += TextLength(block);
    return text + position - at.position();
}

int ToDocumentPosition(const QTextDocument& document, int text) {
    QTextBlock block = document.begin();
    for (; block.next().isValid(); block = block.next()) {
        const int line = block.length() - 1;
        if (text <= line + BreakLength(block) - 1)
            return block.position() + std::clamp(text, 0, line);
        text -= TextLength(block);
    }
    return block.position() + std::clamp(text, 0, block.length() - 1);
}

// Inserts text at the cursor, in place of its selection, keeping the break that ended the line
// where the selection ended at the end of what was inserted.
void InsertMultiLine(QTextCursor& cursor, const QString& text) {
    QTextDocument* document = cursor.document();
    const int first = document->findBlock(cursor.selectionStart()).blockNumber();
    const int endBreak = document->findBlock(cursor.selectionEnd()).userState();
    cursor.insertText(text);
    QTextBlock last = MarkBreaks(document->findBlockByNumber(first), text);
    if (last.isValid())
        last.setUserState(endBreak);
}

} // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "EDIT", nullptr, style, rect, parent, id);
}

QWidget* CEdit::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    if (style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parentWidget);
        edit->setReadOnly(style & ES_READONLY);
        edit->setLineWrapMode((style & WS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
            edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new QLineEdit(parentWidget);
    edit->setMaxLength(kDefaultLimit);
    ApplyLineStyle(edit, style, exStyle);
    return edit;
}

void CEdit::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    ui::WatchCtlColor(hwnd, d->widget.data(), CTLCOLOR_EDIT);
    d->setFocusCode = EN_SETFOCUS;
    d->killFocusCode = EN_KILLFOCUS;
    QPointer<QLineEdit> line = qobject_cast<QLineEdit*>(d->widget.data());
    QPointer<QPlainTextEdit> multi = qobject_cast<QPlainTextEdit*>(d->widget.data());
    // A multi-line edit reports only the user's changes, as on Windows.
    auto settingText = std::make_shared<bool>(false);
    auto limit = std::make_shared<int>(0);
    auto lineLimit = std::make_shared<int>(0);
    auto byteLimit = std::make_shared<int>(0);
    auto insertion = std::make_shared<Insertion>();
    if (line)
        QObject::connect(line.data(), &QLineEdit::textChanged,
                         [hwnd] { ui::NotifyCommand(hwnd, EN_CHANGE); });
    if (multi) {
        // The document tells where a change added its characters before the edit reports it.
        QObject::connect(multi->document(), &QTextDocument::contentsChange,
                         [insertion](int at, int, int added) {
                             *insertion = {at, added};
                         });
        QObject::connect(multi.data(), &QPlainTextEdit::textChanged,
                         [hwnd, settingText, limit, byteLimit, insertion, multi] {
                             const Insertion added = std::exchange(*insertion, {});
                             // The limits hold what the user types, each line break counted as its
                             // CR LF; a text the program sets may be longer.
                             if (*settingText)
                                 return;
                             if (*byteLimit > 0 && multi && added.added > 0 &&
                                 KeepWithinBytes(*multi, added, *byteLimit))
                                 return;
                             if (*limit > 0 && multi && MultiLineLength(*multi->document()) > *limit) {
                                 QTextCursor c = multi->textCursor();
                                 c.deletePreviousChar();
                                 return;
                             }
                             ui::NotifyCommand(hwnd, EN_CHANGE);
                         });
    }
    d->classProc = [line, multi, settingText, limit, lineLimit,
                    byteLimit](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!line && !multi)
            return false;
        // The text is read only by the messages that need it: a long multi-line text (a log) is
        // not copied for every selection, append or scroll. A multi-line edit answers its lines
        // with CR LF between them, and counts its positions in that text.
        const auto text = [&] { return line ? line->text() : MultiLineText(*multi->document()); };
        switch (message) {
        case WM_SETTEXT: {
            const QString t = ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (line) {
                // A new text shows from its start, the caret before its first character.
                line->setText(t);
                line->setCursorPosition(0);
            } else {
                *settingText = true;
                multi->setPlainText(t);
                MarkBreaks(multi->document()->begin(), t);
                multi->document()->setModified(false);
                *settingText = false;
            }
            result = TRUE;
            return true;
        }
        case WM_GETTEXT:
            result = ui::CopyText(ui::ToStd(text()), wParam, lParam);
            return true;
        case WM_GETTEXTLENGTH:
            result = static_cast<LRESULT>(ui::ToStd(text()).size());
            return true;
        case EM_LIMITTEXT: {
            const int n = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            if (line) {
                // Qt sets the text again for a new limit, which puts the caret after its last
                // character and scrolls a long text to its end: the caret and the selection stay
                // where they were, so a text the dialog just filled in still shows from its start.
                const int cursor = line->cursorPosition();
                const int selectionStart = line->selectionStart();
                const int selectionLength = static_cast<int>(line->selectedText().size());
                line->setMaxLength(std::min(n, 32767));
                const int length = static_cast<int>(line->text().size());
                if (selectionStart >= 0 && selectionStart < length)
                    line->setSelection(selectionStart, std::min(selectionLength, length - selectionStart));
                else
                    line->setCursorPosition(std::min(cursor, length));
            } else
                *limit = wParam == 0 ? 0 : n;
            result = 0;
            return true;
        }
        case EM_GETLIMITTEXT:
            result = line ? line->maxLength() : (*limit ? *limit : 0x7FFFFFFE);
            return true;
        case EM_SETSEL: {
            const int start = static_cast<int>(static_cast<intptr_t>(wParam));
            const int end = static_cast<int>(lParam);
            if (line) {
                const int size = static_cast<int>(line->text().size());
                if (start < 0)
                    line->deselect();
                else if (end < 0 || end >= size)
                    line->setSelection(start, size - start);
                else
                    line->setSelection(start, end - start);
            } else {
                const QTextDocument& document = *multi->document();
                const int size = document.characterCount() - 1;
                QTextCursor c = multi->textCursor();
                c.setPosition(ToDocumentPosition(document, std::max(start, 0)));
                c.setPosition(end < 0 ? size : ToDocumentPosition(document, end), QTextCursor::KeepAnchor);
                multi->setTextCursor(c);
            }
            result = 0;
            return true;
        }
        case EM_GETSEL: {
            int start = 0, end = 0;
            if (line) {
                start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                end = line->hasSelectedText() ? line->selectionEnd() : start;
            } else {
                const QTextCursor c = multi->textCursor();
                start = ToTextPosition(*multi->document(), c.selectionStart());
                end = ToTextPosition(*multi->document(), c.selectionEnd());
            }
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            result =
                static_cast<LRESULT>(MAKELPARAM(static_cast<unsigned>(start), static_cast<unsigned>(end)));
            return true;
        }
        case EM_REPLACESEL: {
            const QString t = ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (line) {
                line->insert(t);
            } else {
                QTextCursor c = multi->textCursor();
                InsertMultiLine(c, t);
                multi->setTextCursor(c);
            }
            result = 0;
            return true;
        }
        case EM_APPENDTEXT: {
            const QString t = ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
            if (line) {
                line->end(false);
                line->insert(t);
            } else {
                // A cursor of its own at the document's end: nothing before it is read or copied.
                QTextCursor c = multi->textCursor();
                c.movePosition(QTextCursor::End);
                InsertMultiLine(c, t);
                multi->setTextCursor(c);
                if (*lineLimit > 0 && multi->document()->blockCount() > 2 * *lineLimit) {
                    *settingText = true;
                    KeepLastLines(*multi, *lineLimit);
                    *settingText = false;
                }
            }
            result = 0;
            return true;
        }
        case EM_SETBYTELIMIT: {
            const int bytes = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            if (line)
                ValidatorOf(*line).SetByteLimit(bytes);
            else
                *byteLimit = bytes;
            result = 0;
            return true;
        }
        case EM_SETLINELIMIT:
            if (multi)
                *lineLimit = static_cast<int>(std::min<WPARAM>(wParam, 0x3FFFFFFF));
            result = multi ? TRUE : FALSE;
            return true;
        case EM_SETREADONLY:
            if (line)
                line->setReadOnly(wParam != 0);
            else
                multi->setReadOnly(wParam != 0);
            result = TRUE;
            return true;
        case EM_GETMODIFY:
            result = line ? line->isModified() : multi->document()->isModified();
            return true;
        case EM_SETMODIFY:
            if (line)
                line->setModified(wParam != 0);
            else
                multi->document()->setModified(wParam != 0);
            result = 0;
            return true;
        case EM_LINESCROLL: {
            if (!multi) {
                result = FALSE;
                return true;
            }
            const auto move = [](QScrollBar* bar, long long by) {
                bar->setValue(static_cast<int>(
                    std::clamp<long long>(bar->value() + by, bar->minimum(), bar->maximum())));
            };
            move(multi->verticalScrollBar(), static_cast<long long>(lParam));
            move(multi->horizontalScrollBar(), static_cast<long long>(static_cast<intptr_t>(wParam)) *
                                                   multi->fontMetrics().averageCharWidth());
            result = TRUE;
            return true;
        }
        case EM_GETLINECOUNT:
            result = line ? 1 : std::max(1, multi->document()->blockCount());
            return true;
        case WM_STYLECHANGED:
            if (line)
                ApplyLineStyle(line, static_cast<DWORD>(lParam), 0);
            result = 0;
            return true;
        default:
            return false;
        }
    };
}

void CEdit::SetLimitText(UINT maxChars) {
    SendMessage(EM_LIMITTEXT, maxChars);
}

void CEdit::SetLimitBytes(UINT maxBytes) {
    SendMessage(EM_SETBYTELIMIT, maxBytes);
}

UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}

void CEdit::SetSel(int start, int end, BOOL) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s),
                                          reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}

void CEdit::AppendText(const char* text) {
    SendMessage(EM_APPENDTEXT, 0, reinterpret_cast<LPARAM>(text));
}

BOOL CEdit::SetLineLimit(int lines) {
    return static_cast<BOOL>(SendMessage(EM_SETLINELIMIT, static_cast<WPARAM>(std::max(lines, 0))));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly));
}

BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY));
}

void CEdit::SetModify(BOOL modified) {
    SendMessage(EM_SETMODIFY, modified);
}

BOOL CEdit::LineScroll(int lines, int chars) {
    return static_cast<BOOL>(
        SendMessage(EM_LINESCROLL, static_cast<WPARAM>(static_cast<intptr_t>(chars)), lines));
}

int CEdit::GetLineCount() const {
    return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT));
}
