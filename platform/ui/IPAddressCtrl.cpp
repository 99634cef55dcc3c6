/*
 * Builds an address entry control from four line edits in one frame and drives it by messages. The
 * public methods keep no data of their own: they send IPM_ messages, and the procedure installed
 * in AttachClass answers them from one IpState, which the key filters and signal handlers share.
 * CreateWidget must have run before AttachClass, which looks the line edits up by name. Typing
 * runs through textEdited (upper limit, EN_CHANGE, step to the next field); leaving runs through
 * editingFinished (lower limit, IPN_FIELDCHANGED).
 */
#include "platform/ui/IPAddressCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/HandleTable.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>

#include <array>
#include <memory>
#include <string>

using namespace ui::calls;

namespace {

constexpr int kFields = 4;
// CreateWidget gives the line edits this object name and AttachClass searches for it, so both must
// use the same one.
constexpr const char* kFieldName = "dzIpField";

// Lives until the last shared_ptr to it goes, which may be after the line edits. The QPointers
// turn null when Qt deletes those, so code tests a field before using it.
struct IpState {
    std::array<QPointer<QLineEdit>, kFields> fields;
    std::array<int, kFields> low{0, 0, 0, 0};
    std::array<int, kFields> high{255, 255, 255, 255};
    std::array<int, kFields> entered{-1, -1, -1, -1}; // the value when the field was entered
};

// The number in a field; -1 when it is blank.
int Value(const QLineEdit* field) {
    return field && !field->text().isEmpty() ? field->text().toInt() : -1;
}

void SetValue(QLineEdit* field, int value) {
    if (field)
        field->setText(value < 0 ? QString() : QString::number(value));
}

// Reports a field the user left changed; the parent may put another number into it.
void FieldChanged(HWND hwnd, IpState& s, int i) {
    const int value = Value(s.fields[static_cast<size_t>(i)]);
    // Nothing is reported for an unchanged value, so Enter followed by a loss of focus, which both
    // finish the editing, gives one notification.
    if (value == s.entered[static_cast<size_t>(i)])
        return;
    NMIPADDRESS nm{};
    nm.iField = i;
    nm.iValue = value;
    ui::NotifyParent(hwnd, &nm.hdr, IPN_FIELDCHANGED);
    // The parent answers by writing into nm: -1 blanks the field, 0 to 255 replaces its number,
    // and anything else is ignored.
    if (nm.iValue != value && nm.iValue >= -1 && nm.iValue <= 255)
        SetValue(s.fields[static_cast<size_t>(i)], nm.iValue);
    // Reads the field again instead of keeping value, as the parent may have replaced it; the next
    // comparison then starts from what is shown.
    s.entered[static_cast<size_t>(i)] = Value(s.fields[static_cast<size_t>(i)]);
}

// A dot or a blank moves on to the next field, as a third digit does.
class DotKey : public QObject {
public:
    DotKey(std::shared_ptr<IpState> state, int field, QObject* parent)
        : QObject(parent), m_state(std::move(state)), m_field(field) {}

protected:
    // Both keys are swallowed even where the focus stays put, so they never reach the line edit as
    // text. In a blank field they do nothing, so two dots typed in a row do not skip a field; in
    // the last field there is nowhere to go.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text != "." && text != " ")
            return false;
        if (m_field + 1 < kFields && m_state->fields[static_cast<size_t>(m_field)] &&
            !m_state->fields[static_cast<size_t>(m_field)]->text().isEmpty())
            if (QLineEdit* next = m_state->fields[static_cast<size_t>(m_field + 1)]) {
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
        return true;
    }

private:
    std::shared_ptr<IpState> m_state;
    int m_field;
};

// Blank fields keep their dots: 10, blank, blank, 5 gives "10...5", and four blank fields give
// "...".
std::string Dotted(const IpState& s) {
    std::string text;
    for (int i = 0; i < kFields; ++i) {
        if (i)
            text += '.';
        const int v = Value(s.fields[static_cast<size_t>(i)]);
        if (v >= 0)
            text += std::to_string(v);
    }
    return text;
}

} // namespace

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysIPAddress32", nullptr, style, rect, parent, id);
}

QWidget* CIPAddressCtrl::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    auto* frame = new QFrame(parentWidget);
    // The border belongs to the frame alone; the line edits have none, so the row looks like a
    // single edit box.
    frame->setFrameShape(((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE)) ? QFrame::StyledPanel
                                                                               : QFrame::NoFrame);
    frame->setBackgroundRole(QPalette::Base);
    frame->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    for (int i = 0; i < kFields; ++i) {
        if (i)
            row->addWidget(new QLabel(".", frame));
        auto* field = new QLineEdit(frame);
        field->setObjectName(kFieldName);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        // The pattern also accepts an empty field. Qt holds back editingFinished while a validator
        // rejects the text, so otherwise a field that was emptied would never be reported.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), field));
        row->addWidget(field, 1);
    }
    return frame;
}

void CIPAddressCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    ui::WatchCtlColor(hwnd, d->widget.data(), CTLCOLOR_EDIT);
    auto state = std::make_shared<IpState>();
    // Children come in the order they were made, so index 0 is the leftmost field and the
    // address's top byte.
    const QList<QLineEdit*> fields =
        d->widget->findChildren<QLineEdit*>(QString::fromLatin1(kFieldName), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < kFields && i < fields.size(); ++i) {
        QLineEdit* field = fields[i];
        state->fields[static_cast<size_t>(i)] = field;
        field->installEventFilter(new DotKey(state, i, field));
        // textEdited comes only from the user's typing, not from setText, so SetValue neither
        // re-enters this handler nor sends EN_CHANGE.
        QObject::connect(field, &QLineEdit::textEdited, [hwnd, state, i](const QString& text) {
            QLineEdit* f = state->fields[static_cast<size_t>(i)];
            // A number above the field's range becomes its top: a field never holds 256.
            if (!text.isEmpty() && text.toInt() > state->high[static_cast<size_t>(i)])
                SetValue(f, state->high[static_cast<size_t>(i)]);
            // Sent after the cap, so a parent that reads the address in its handler gets the
            // capped number.
            ui::NotifyCommand(hwnd, EN_CHANGE);
            // Looks at the field and not at the typed text, since the cap may have shortened it:
            // with a top of 50, "200" becomes "50" and the focus stays.
            if (f && f->text().size() == 3 && i + 1 < kFields)
                if (QLineEdit* next = state->fields[static_cast<size_t>(i + 1)]) {
                    next->setFocus(Qt::TabFocusReason);
                    next->selectAll();
                }
        });
        // The lower limit waits until the field is left: with a low of 100, the "1" on the way to
        // "150" has to be allowed. A blank field stays blank.
        QObject::connect(field, &QLineEdit::editingFinished, [hwnd, state, i] {
            QLineEdit* f = state->fields[static_cast<size_t>(i)];
            if (const int v = Value(f); v >= 0 && v < state->low[static_cast<size_t>(i)])
                SetValue(f, state->low[static_cast<size_t>(i)]);
            FieldChanged(hwnd, *state, i);
        });
    }
    d->classProc = [state](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        switch (message) {
        case IPM_CLEARADDRESS:
            for (int i = 0; i < kFields; ++i) {
                SetValue(state->fields[static_cast<size_t>(i)], -1);
                // Noted as the known value, so that leaving the field later does not report the
                // program's own change as the user's.
                state->entered[static_cast<size_t>(i)] = -1;
            }
            result = 0;
            return true;
        case IPM_SETADDRESS: {
            const auto address = static_cast<DWORD>(lParam);
            for (int i = 0; i < kFields; ++i) {
                // The top byte goes to field 0: 0xC0A80001 is shifted by 24, 16, 8 and 0 and gives
                // 192, 168, 0, 1.
                const int v = static_cast<int>((address >> (8 * (3 - i))) & 0xFF);
                SetValue(state->fields[static_cast<size_t>(i)], v);
                state->entered[static_cast<size_t>(i)] = v;
            }
            result = TRUE;
            return true;
        }
        case IPM_GETADDRESS: {
            DWORD address = 0;
            int filled = 0;
            for (int i = 0; i < kFields; ++i) {
                const int v = Value(state->fields[static_cast<size_t>(i)]);
                if (v >= 0) {
                    ++filled;
                    // A blank field adds no bits and is not counted: 10, blank, blank, 5 gives
                    // 0x0A000005 and the answer 2.
                    address |= static_cast<DWORD>(v & 0xFF) << (8 * (3 - i));
                }
            }
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = address;
            result = filled;
            return true;
        }
        case IPM_SETRANGE: {
            const int field = static_cast<int>(wParam);
            // The layout of MAKEIPRANGE: low in the bottom byte, high in the next. A range of 10
            // to 200 arrives as 0xC80A.
            const int low = static_cast<int>(lParam & 0xFF), high = static_cast<int>((lParam >> 8) & 0xFF);
            result = FALSE;
            // A bad field number or a low above the high answers FALSE and keeps the old range. An
            // accepted range does not touch the number already shown; it applies at the next
            // typing or leaving.
            if (field < 0 || field >= kFields || low > high)
                return true;
            state->low[static_cast<size_t>(field)] = low;
            state->high[static_cast<size_t>(field)] = high;
            result = TRUE;
            return true;
        }
        case IPM_SETFOCUS: {
            // A field past the last, or none, is the first blank one (or the first).
            int field = static_cast<int>(wParam);
            if (field < 0 || field >= kFields) {
                field = 0;
                // Runs from the last field to the first so that the leftmost blank one is the last
                // to be stored.
                for (int i = kFields - 1; i >= 0; --i)
                    if (Value(state->fields[static_cast<size_t>(i)]) < 0)
                        field = i;
            }
            if (QLineEdit* f = state->fields[static_cast<size_t>(field)]) {
                f->setFocus(Qt::OtherFocusReason);
                f->selectAll();
            }
            result = 0;
            return true;
        }
        case IPM_ISBLANK: {
            bool blank = true;
            for (const auto& f : state->fields)
                blank = blank && Value(f) < 0;
            result = blank ? TRUE : FALSE;
            return true;
        }
        case WM_GETTEXT:
            result = ui::CopyText(Dotted(*state), wParam, lParam);
            return true;
        case WM_GETTEXTLENGTH:
            // The length without a terminating null, taken from the same text WM_GETTEXT copies.
            result = static_cast<LRESULT>(Dotted(*state).size());
            return true;
        default:
            return false;
        }
    };
}

BOOL CIPAddressCtrl::IsBlank() const {
    return Send<BOOL>(this, IPM_ISBLANK);
}

void CIPAddressCtrl::ClearAddress() {
    Send<LRESULT>(this, IPM_CLEARADDRESS);
}

int CIPAddressCtrl::GetAddress(BYTE& field0, BYTE& field1, BYTE& field2, BYTE& field3) const {
    DWORD address = 0;
    const int filled = GetAddress(address);
    field0 = FIRST_IPADDRESS(address);
    field1 = SECOND_IPADDRESS(address);
    field2 = THIRD_IPADDRESS(address);
    field3 = FOURTH_IPADDRESS(address);
    return filled;
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
    // Cleared first, so the caller reads 0 and not an old value if nothing answers the message.
    address = 0;
    return Send<int>(this, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
}

void CIPAddressCtrl::SetAddress(BYTE field0, BYTE field1, BYTE field2, BYTE field3) {
    SetAddress(MAKEIPADDRESS(field0, field1, field2, field3));
}

void CIPAddressCtrl::SetAddress(DWORD address) {
    Send<LRESULT>(this, IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

void CIPAddressCtrl::SetFieldFocus(WORD field) {
    Send<LRESULT>(this, IPM_SETFOCUS, field);
}

void CIPAddressCtrl::SetFieldRange(int field, BYTE low, BYTE high) {
    Send<LRESULT>(this, IPM_SETRANGE, static_cast<WPARAM>(field), MAKEIPRANGE(low, high));
}
