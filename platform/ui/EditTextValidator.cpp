#include "platform/ui/EditTextValidator.h"

#include "platform/strings/CodePage.h"

#include <algorithm>
#include <string>

namespace ui {
namespace {

// The text as the record takes it, still in UTF-8: with CR LF line breaks for a multi-line edit.
std::string RecordForm(const QString& text, bool multiLine) {
    QString form = text;
    if (multiLine)
        form.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return form.toStdString();
}

size_t RecordBytes(const QString& text, bool multiLine) {
    return plat::Utf8ToAnsi(RecordForm(text, multiLine)).size();
}

} // namespace

int EditTextValidator::FitInsertion(const QString& before, const QString& inserted, const QString& after,
                                    int maxBytes, bool multiLine) {
    const size_t limit = static_cast<size_t>(std::max(maxBytes, 0));
    const size_t around = RecordBytes(before + after, multiLine);
    if (around >= limit)
        return 0;
    const std::string form = RecordForm(inserted, multiLine);
    QString kept = QString::fromStdString(form.substr(0, plat::FitUtf8(form, limit - around)));
    if (multiLine) {
        // A CR whose LF did not fit is no line break of its own.
        if (kept.endsWith(QLatin1Char('\r')))
            kept.chop(1);
        kept.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return static_cast<int>(kept.size());
}

QValidator::State EditTextValidator::validate(QString& input, int& pos) const {
    if (m_digitsOnly && std::any_of(input.begin(), input.end(),
                                    [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); }))
        return Invalid;
    if (m_maxBytes <= 0 || RecordBytes(input, false) <= static_cast<size_t>(m_maxBytes))
        return Acceptable;
    const int caret = std::clamp(pos, 0, static_cast<int>(input.size()));
    const QString typed = input.left(caret);
    const QString after = input.mid(caret);
    // The text after the caret alone is too long: nothing typed here can be taken.
    if (RecordBytes(after, false) > static_cast<size_t>(m_maxBytes))
        return Invalid;
    const int keep = FitInsertion(QString(), typed, after, m_maxBytes, false);
    input = typed.left(keep) + after;
    pos = keep;
    return Acceptable;
}

} // namespace ui
