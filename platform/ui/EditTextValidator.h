// What a one-line edit takes: digits only (ES_NUMBER), and no more bytes than the record that
// keeps its text has room for, counted in the station's code page (EM_SETBYTELIMIT). A change that
// would pass the bytes keeps of the characters before the caret (those just typed or pasted) as
// many whole ones as fit. FitInsertion is that count, which a multi-line edit uses too.
#pragma once

#include <QString>
#include <QValidator>

namespace ui {

class EditTextValidator : public QValidator {
public:
    using QValidator::QValidator;

    void SetDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }
    // 0: no byte limit.
    void SetByteLimit(int maxBytes) { m_maxBytes = maxBytes; }
    int ByteLimit() const { return m_maxBytes; }

    State validate(QString& input, int& pos) const override;

    // How many characters of inserted (in UTF-16 units, whole characters) fit between before and
    // after within maxBytes bytes of the code page; a line break of a multi-line text counts as
    // CR LF, as its reader gets it.
    static int FitInsertion(const QString& before, const QString& inserted, const QString& after,
                            int maxBytes, bool multiLine);

private:
    bool m_digitsOnly = false;
    int m_maxBytes = 0;
};

} // namespace ui
