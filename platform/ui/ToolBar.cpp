// CToolBar over QToolBar: each button an action whose trigger sends the command to the frame,
// its picture cut from the strip, its tooltip the second line of the command's string.
#include "platform/ui/ToolBar.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/UiThread.h"

#include <QAction>
#include <QLayout>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

namespace {

// Null before the window has its widget, so callers test the result.
QToolBar* Bar(const CWnd& wnd) {
    return qobject_cast<QToolBar*>(wnd.GetWidget());
}

// Actions and m_buttons share their indexes, because RebuildButtons adds one action per entry,
// separators included.
QAction* ButtonAction(QToolBar* bar, int index) {
    if (!bar)
        return nullptr;
    const QList<QAction*> actions = bar->actions();
    return index >= 0 && index < actions.size() ? actions[index] : nullptr;
}

} // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() {
    delete m_strip;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id) {
    // The CBRS_ bits are kept in m_dwStyle and stripped from the window style below. A bar without
    // an alignment goes to the top.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_TOP;
    const DWORD windowStyle =
        (style & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER)) | WS_CHILD;
    if (!CWnd::CreateEx(0, "ToolbarWindow32", nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    RelayoutParentFrame();
    return TRUE;
}

QWidget* CToolBar::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* bar = new QToolBar(parentWidget);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setAutoFillBackground(true);
    bar->setIconSize(QSize(m_sizeImage.cx, m_sizeImage.cy));
    return bar;
}

BOOL CToolBar::LoadToolBar(const ui::ToolBarTemplate& tpl) {
    // Sizes come first, since ShowButton cuts the strip by the image width. A button is 7 pixels
    // larger than its picture each way: 16 x 15 gives 23 x 22.
    SetSizes(CSize(tpl.imageWidth + 7, tpl.imageHeight + 7), CSize(tpl.imageWidth, tpl.imageHeight));
    if (!LoadBitmap(tpl.bitmapId))
        return FALSE;
    return SetButtons(tpl.items.data(), static_cast<int>(tpl.items.size()));
}

BOOL CToolBar::LoadBitmap(UINT bitmapId) {
    CBitmap strip;
    return strip.LoadBitmap(bitmapId) && SetBitmap(strip);
}

BOOL CToolBar::SetBitmap(const CBitmap& strip) {
    if (strip.Image().isNull())
        return FALSE;
    // Replaced only after the null check, so a failed call keeps the old strip. The bar owns its
    // own QImage, which lets LoadBitmap pass a local bitmap.
    delete m_strip;
    m_strip = new QImage(strip.Image());
    ui::OnUiThread([&] {
        for (int i = 0; i < GetCount(); ++i)
            ShowButton(i);
    });
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    if (count < 0)
        return FALSE;
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids ? ids[i] : 0;
        // Separators take no picture, so image numbers count only real buttons: a button, a
        // separator and a button get images 0, none and 1. With a null ids, each entry is a button
        // with id 0 and the next image.
        if (ids && b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(std::move(b));
    }
    ui::OnUiThread([&] { RebuildButtons(); });
    return TRUE;
}

void CToolBar::RebuildButtons() {
    QToolBar* bar = Bar(*this);
    if (!bar)
        return;
    bar->clear();
    // The handler keeps the handle, not this, and looks the window up when the button is pressed;
    // if it is gone, nothing is sent.
    const HWND self = m_hWnd;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        QAction* action = bar->addAction(QString());
        // The command goes to the frame that owns the bar, as the button's control sends it.
        QObject::connect(action, &QAction::triggered, bar, [self, action] {
            CWnd* wnd = CWnd::FromHandle(self);
            CWnd* owner = wnd ? wnd->GetParent() : nullptr;
            // Read at the moment of the trigger, so SetButtonInfo can change the command without a
            // new connection. An id of 0 sends nothing.
            const UINT id = action->property("dzCommand").toUInt();
            if (owner && id)
                owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LparamFromHwnd(self));
        });
        ShowButton(i);
    }
    RelayoutParentFrame();
}

// Copies one button's record to its action. It does nothing while there is no action at the index,
// so setters may run before the widget exists.
void CToolBar::ShowButton(int index) {
    QToolBar* bar = Bar(*this);
    QAction* action = ButtonAction(bar, index);
    if (!action)
        return;
    const Button& b = m_buttons[static_cast<size_t>(index)];
    if (b.style & TBBS_SEPARATOR)
        return;
    action->setProperty("dzCommand", b.id);
    action->setText(QString::fromStdString(b.text));
    action->setCheckable((b.style & TBBS_CHECKBOX) != 0);
    // Qt shows a check only on a checkable action, so TBBS_CHECKED needs TBBS_CHECKBOX. Setting it
    // here emits no triggered signal and so sends no command.
    action->setChecked((b.style & TBBS_CHECKED) != 0);
    action->setEnabled(!(b.style & TBBS_DISABLED));
    // The picture must lie wholly within the strip's width: image 2 at 16 pixels is cut from x =
    // 32 and needs a strip at least 48 wide. Otherwise the icon is cleared.
    if (m_strip && b.image >= 0 && (b.image + 1) * m_sizeImage.cx <= m_strip->width())
        action->setIcon(QPixmap::fromImage(m_strip->copy(b.image * m_sizeImage.cx, 0, m_sizeImage.cx,
                                                         std::min(m_sizeImage.cy, m_strip->height()))));
    else
        action->setIcon(QIcon());
    // A command's string holds its prompt, then after a line break its tooltip.
    QString tip = QString::fromStdString(b.text);
    if (const std::string s = ui::LoadLayerString(b.id); !s.empty()) {
        // "Opens a file\nOpen" gives the tip "Open"; a string without a line break leaves the
        // button's own text as the tip.
        const auto nl = s.find('\n');
        if (nl != std::string::npos)
            tip = QString::fromStdString(s.substr(nl + 1));
    }
    action->setToolTip(m_dwStyle & CBRS_TOOLTIPS ? tip : QString());
    // The text setting belongs to the whole bar: a single labelled button puts text under the
    // icons for its neighbours too.
    bool anyText = false;
    for (const Button& other : m_buttons)
        anyText = anyText || !other.text.empty();
    bar->setToolButtonStyle(anyText ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setMinimumSize(m_sizeButton.cx, m_sizeButton.cy);
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
    m_sizeButton = button;
    m_sizeImage = image;
    ui::OnUiThread([&] {
        if (QToolBar* bar = Bar(*this))
            bar->setIconSize(QSize(image.cx, image.cy));
        for (int i = 0; i < GetCount(); ++i)
            ShowButton(i);
        RelayoutParentFrame();
    });
}

BOOL CToolBar::SetButtonText(int index, const char* text) {
    if (!ValidIndex(index))
        return FALSE;
    m_buttons[static_cast<size_t>(index)].text = text ? text : "";
    ui::OnUiThread([&] {
        // Refreshes the other buttons as well, because the first or last label changes the style
        // of the whole bar.
        for (int i = 0; i < GetCount(); ++i)
            ShowButton(i);
        RelayoutParentFrame();
    });
    return TRUE;
}

std::string CToolBar::GetButtonText(int index) const {
    return ValidIndex(index) ? m_buttons[static_cast<size_t>(index)].text : std::string();
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    if (!ValidIndex(index))
        return;
    Button& b = m_buttons[static_cast<size_t>(index)];
    // The XOR leaves the bit set only if a button becomes a separator or the reverse. The two are
    // different kinds of action, so the bar must be rebuilt; other changes update the action in
    // place.
    const bool kindChanged = ((b.style ^ style) & TBBS_SEPARATOR) != 0;
    b.id = id;
    b.style = style;
    b.image = image;
    ui::OnUiThread([&] {
        if (kindChanged)
            RebuildButtons();
        else
            ShowButton(index);
    });
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
    // Set before the index check, so a bad index still yields defined values: 0, 0 and -1.
    id = style = 0;
    image = -1;
    if (!ValidIndex(index))
        return;
    const Button& b = m_buttons[static_cast<size_t>(index)];
    id = b.id;
    style = b.style;
    image = b.image;
}

UINT CToolBar::GetButtonStyle(int index) const {
    return ValidIndex(index) ? m_buttons[static_cast<size_t>(index)].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    if (!ValidIndex(index))
        return;
    const Button& b = m_buttons[static_cast<size_t>(index)];
    SetButtonInfo(index, b.id, style, b.image);
}

// Answers the first match, or -1; a separator is passed over even if its id is the one asked for.
int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].id == id &&
            !(m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR))
            return i;
    return -1;
}

UINT CToolBar::GetItemID(int index) const {
    return ValidIndex(index) ? m_buttons[static_cast<size_t>(index)].id : 0;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect)
        return;
    *rect = CRect(0, 0, 0, 0);
    ui::OnUiThread([&] {
        QToolBar* bar = Bar(*this);
        QAction* action = ButtonAction(bar, index);
        if (!action)
            return;
        // Carries out a pending layout first; otherwise the geometry could date from before the
        // last change.
        if (QLayout* layout = bar->layout())
            layout->activate();
        if (QWidget* w = bar->widgetForAction(action)) {
            // QRect's right() and bottom() are the last pixels inside, hence the + 1: left 10 and
            // width 23 give right() 32 and an edge of 33.
            const QRect g = w->geometry();
            *rect = CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
        }
    });
}
