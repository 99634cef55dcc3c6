// Edit controls (one line over QLineEdit, several over QPlainTextEdit). Changes are reported to
// the parent as EN_CHANGE, focus changes as EN_SETFOCUS and EN_KILLFOCUS.
#pragma once

#include "platform/ui/ControlMessages.h"
#include "platform/ui/Wnd.h"

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLimitText(UINT maxChars);
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    UINT GetLimitText() const;
    // Limits the text to what a record's fixed field of maxBytes bytes takes of it: its bytes in
    // the station's code page, each line break of a multi-line edit counted as CR LF (0: no byte
    // limit). What is typed or pasted beyond it is cut after its last whole character that fits.
    void SetLimitBytes(UINT maxBytes);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    // Appends the text at the end, the caret after it and in view, as SetSel at the end and
    // ReplaceSel would, but without reading the text back: its time follows what is appended,
    // not what the edit holds, so a log that grows line by line stays cheap to add to.
    void AppendText(const char* text);
    // A multi-line edit that AppendText fills keeps at least its last lines this many, and at most
    // twice as many: once it holds more, the oldest go in one step, down to this many, so that
    // appending stays cheap however long it runs (0: no limit). FALSE for a one-line edit.
    BOOL SetLineLimit(int lines);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    int GetLineCount() const;
    // Scrolls a multi-line edit by lines (down when positive) and characters (right); it stops at
    // its first and last lines. FALSE for a one-line edit.
    BOOL LineScroll(int lines, int chars = 0);

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;
    void AttachClass() override;
};
