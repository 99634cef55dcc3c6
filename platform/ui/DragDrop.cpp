// Drag and drop inside the program: the registry of drop targets, the drag loop that follows the
// mouse over them, the data as the private MIME type, and the gate that refuses foreign drops.
#include "platform/ui/DragDrop.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <unistd.h>

#include <cstring>
#include <optional>
#include <random>

namespace {

using Formats = std::map<CLIPFORMAT, std::vector<uint8_t>>;

constexpr size_t kTokenBytes = 16;
// The stamp that opens the encoded data: 8 bytes of process id, then the 16 token bytes, 24 in
// all. The format records start right behind it.
constexpr size_t kStampBytes = 8 + kTokenBytes;

// A number that only this run of the program knows, so that data from another process (or an
// earlier run with the same process id) is not taken for ours.
const QByteArray& ProcessToken() {
    // Built on the first call and kept for the life of the process, so that Encode and Decode
    // compare the same bytes.
    static const QByteArray token = [] {
        std::random_device random;
        QByteArray t(static_cast<qsizetype>(kTokenBytes), '\0');
        for (char& c : t)
            c = static_cast<char>(random() & 0xFF);
        return t;
    }();
    return token;
}

// Appends the lowest bytes of the value, least significant first: 0x1234 in 2 bytes becomes 34 12.
// Higher bits are dropped, so the width must hold the value.
void PutLe(QByteArray& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t GetLe(const char* p, int bytes) {
    uint64_t v = 0;
    // The cast through uint8_t matters where char is signed: a byte 0xFF would otherwise widen to
    // a negative number and set all the higher bits of the result.
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return v;
}

// Writes the stamp and then, for each format, a record of 2 bytes of format number, 4 bytes of
// length and the data itself. One format with 3 bytes of data gives 24 + 6 + 3 = 33 bytes. Decode
// reads exactly this layout, so the two must change together.
QByteArray Encode(const Formats& formats) {
    QByteArray out;
    PutLe(out, static_cast<uint64_t>(getpid()), 8);
    out.append(ProcessToken());
    for (const auto& [format, bytes] : formats) {
        PutLe(out, format, 2);
        PutLe(out, bytes.size(), 4);
        out.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    return out;
}

// The formats of drag data from this process; nothing for another type, another process or
// bytes that do not hold together.
std::optional<Formats> Decode(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(ui::kDragMimeType))
        return std::nullopt;
    const QByteArray in = mime->data(ui::kDragMimeType);
    // Checked before the stamp is read, as GetLe reads its 8 bytes without looking at the array's
    // length.
    if (static_cast<size_t>(in.size()) < kStampBytes)
        return std::nullopt;
    if (GetLe(in.constData(), 8) != static_cast<uint64_t>(getpid()) ||
        in.mid(8, static_cast<qsizetype>(kTokenBytes)) != ProcessToken())
        return std::nullopt;
    Formats formats;
    size_t at = kStampBytes;
    const size_t size = static_cast<size_t>(in.size());
    while (at < size) {
        // A record's head takes 6 bytes; fewer left over means the data is cut off, and then the
        // formats already read are dropped too.
        if (size - at < 6)
            return std::nullopt;
        const auto format = static_cast<CLIPFORMAT>(GetLe(in.constData() + at, 2));
        const size_t length = GetLe(in.constData() + at + 2, 4);
        at += 6;
        // Compared with what is left rather than as at + length, which keeps the sum from
        // overflowing. In the 33-byte example at is 30 here, 3 bytes remain and a length of 3
        // passes, while 4 would be refused.
        if (length > size - at)
            return std::nullopt;
        const auto* p = reinterpret_cast<const uint8_t*>(in.constData() + at);
        formats[format].assign(p, p + length);
        at += length;
    }
    // A bare stamp without records reaches this point too and yields an empty map, which is
    // distinct from the nullopt of refused data.
    return formats;
}

// Data by format behind the data-object interface; deleted when its last reference goes.
class FormatData : public IDataObject {
public:
    Formats formats;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_INVALIDARG;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            // The pointer handed out carries its own reference, which the caller must release.
            AddRef();
            *object = static_cast<IDataObject*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT QueryGetData(FORMATETC* format) override {
        if (!format)
            return E_INVALIDARG;
        // The medium field is a set of bits, so a caller that accepts several kinds is served as
        // long as global memory is among them.
        if (!(format->tymed & TYMED_HGLOBAL) || !formats.count(format->cfFormat))
            return DV_E_FORMATETC;
        return S_OK;
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium)
            return E_INVALIDARG;
        if (const HRESULT hr = QueryGetData(format); hr != S_OK)
            return hr;
        const std::vector<uint8_t>& bytes = formats.at(format->cfFormat);
        // The receiver gets a copy in a block of its own. The medium names no releasing object, so
        // ReleaseStgMedium frees the block itself, and the data stays usable after this object is
        // gone.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
        if (!block)
            return E_OUTOFMEMORY;
        if (!bytes.empty()) {
            std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
        return S_OK;
    }

private:
    // Starts at one: whoever creates the object already holds a reference and ends it with
    // Release, without an AddRef first.
    ULONG m_refs = 1;
};

// --- the registry of drop targets ---
struct Registration {
    // A counted reference, taken by RegisterDragDrop and given back either by RevokeDragDrop or by
    // the handler of the widget's end.
    IDropTarget* target = nullptr;
    QPointer<QWidget> widget;
    // The widget's event filter that reads the drags; it goes with the registration.
    QPointer<QObject> gate;
};
std::map<HWND, Registration>& Targets() {
    // The map is never destroyed, so a widget that ends during the program's shutdown still finds
    // it in its destroyed handler.
    static auto* targets = new std::map<HWND, Registration>;
    return *targets;
}

IDropTarget* TargetOf(HWND hwnd) {
    auto it = Targets().find(hwnd);
    // An entry whose widget has gone counts as no target, so callers need only test for null. A
    // null window is answered the same way.
    return it != Targets().end() && it->second.widget ? it->second.target : nullptr;
}

// Turns Qt's buttons and modifiers into the MK_ bits that drop targets and sources expect: the
// left button with Ctrl gives MK_LBUTTON | MK_CONTROL.
DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    DWORD k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

// Qt wants a single action as the answer, so of several effects one is picked in the order move,
// copy, link: copy and link together give copy. The same order chooses the cursor in Drag::Move.
Qt::DropAction ActionOf(DWORD effect) {
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

DWORD EffectsOf(Qt::DropActions actions) {
    DWORD e = 0;
    if (actions & Qt::CopyAction)
        e |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction)
        e |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction)
        e |= DROPEFFECT_LINK;
    return e;
}

// The registered window under a point of the screen: the one whose widget holds the point and
// lies deepest among those that do.
HWND TargetWindowAt(const QPoint& global) {
    // First climbs from the widget Qt finds under the point to its nearest registered ancestor, so
    // a control inside a registered panel leads to the panel.
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        for (const auto& [hwnd, reg] : Targets())
            if (reg.widget == w)
                return hwnd;
    // When the climb finds nothing, the registered windows are compared by their rectangles. Depth
    // is the number of parents: a panel at depth 1 wins over its main window at depth 0, and among
    // equals the first one met stays.
    HWND best = nullptr;
    int bestDepth = -1;
    for (const auto& [hwnd, reg] : Targets()) {
        QWidget* w = reg.widget;
        if (!w || !w->isVisible() || !QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global))
            continue;
        int depth = 0;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            ++depth;
        if (depth > bestDepth) {
            best = hwnd;
            bestDepth = depth;
        }
    }
    return best;
}

// Drops that Qt delivers to a registered window (from another program, as ours never go through
// Qt's drag): only our own data reaches the target.
class QtDropGate : public QObject {
public:
    // The widget is the gate's parent, so Qt deletes the gate with it; Point also relies on that
    // parent to convert positions.
    QtDropGate(HWND hwnd, QWidget* widget) : QObject(widget), m_hwnd(hwnd) {}
    ~QtDropGate() override { Forget(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            IDropTarget* target = TargetOf(m_hwnd);
            // Held data means that a visit has begun. The first event of a visit decodes the data
            // and enters the target; later events reuse the object until Forget ends the visit.
            if (!m_data) {
                const std::optional<Formats> formats = Decode(e->mimeData());
                if (!formats || !target) {
                    e->setDropAction(Qt::IgnoreAction);
                    e->ignore();
                    // Returning true keeps the refused event from the widget's own handlers, which
                    // might accept it.
                    return true;
                }
                m_data = new FormatData;
                m_data->formats = *formats;
                // The effect goes in as the set the drag source allows and comes back as the
                // target's choice. That choice is remembered, since it decides both the answer to
                // Qt and whether a later drop is passed on.
                DWORD effect = EffectsOf(e->possibleActions());
                target->DragEnter(m_data, Keys(e), Point(e), &effect);
                m_effect = effect;
            }
            if (event->type() == QEvent::DragMove) {
                DWORD effect = EffectsOf(e->possibleActions());
                target->DragOver(Keys(e), Point(e), &effect);
                m_effect = effect;
            }
            if (event->type() == QEvent::Drop && m_effect != DROPEFFECT_NONE) {
                DWORD effect = m_effect;
                target->Drop(m_data, Keys(e), Point(e), &effect);
                m_effect = effect;
            } else if (event->type() == QEvent::Drop) {
                // A target that last answered with no effect gets no Drop; it is told that the
                // drag left, so it can still remove its highlighting.
                target->DragLeave();
            }
            // The answer must come before Forget, which resets the effect it is made from.
            Answer(e);
            if (event->type() == QEvent::Drop)
                Forget();
            return true;
        }
        case QEvent::DragLeave:
            // Only a drag that was let in is reported as leaving; one refused at the gate never
            // made itself known to the target.
            if (m_data)
                if (IDropTarget* target = TargetOf(m_hwnd))
                    target->DragLeave();
            Forget();
            return true;
        default:
            return false;
        }
    }

private:
    static DWORD Keys(const QDropEvent* e) { return KeyState(e->buttons(), e->modifiers()); }
    POINTL Point(const QDropEvent* e) const {
        // Qt gives the position relative to the widget, while the target expects screen
        // coordinates, as it gets them from Drag::Move.
        QPoint p = e->position().toPoint();
        if (auto* w = qobject_cast<QWidget*>(parent()))
            p = w->mapToGlobal(p);
        return POINTL{p.x(), p.y()};
    }
    void Answer(QDropEvent* e) const {
        const Qt::DropAction action = ActionOf(m_effect);
        if (action == Qt::IgnoreAction) {
            e->ignore();
            return;
        }
        e->setDropAction(action);
        e->accept();
    }
    // Ends a visit: gives back the gate's reference and clears the remembered effect. It may run
    // repeatedly, and a target that took a reference of its own keeps the data alive.
    void Forget() {
        if (m_data)
            m_data->Release();
        m_data = nullptr;
        m_effect = DROPEFFECT_NONE;
    }
    HWND m_hwnd;
    FormatData* m_data = nullptr;
    DWORD m_effect = DROPEFFECT_NONE;
};

// --- the drag loop ---
struct Drag {
    IDataObject* data = nullptr;
    IDropSource* source = nullptr;
    DWORD okEffects = 0;
    // Set between DragEnter and the matching DragLeave or Drop, and null while the mouse is over
    // no registered window.
    HWND over = nullptr; // the target window under the mouse
    DWORD effect = DROPEFFECT_NONE;
    POINTL point{0, 0};
    bool dropped = false;
    bool cancelled = false;
    QEventLoop* loop = nullptr;

    // The window is looked up again rather than kept as a target pointer, because it may have been
    // revoked or destroyed since the last move.
    void Leave() {
        if (over)
            if (IDropTarget* t = TargetOf(over))
                t->DragLeave();
        over = nullptr;
        effect = DROPEFFECT_NONE;
    }
    void Move(const QPoint& global, DWORD keys) {
        point = POINTL{global.x(), global.y()};
        const HWND now = TargetWindowAt(global);
        if (now != over) {
            // The old target hears DragLeave before the new one hears DragEnter, so at most one
            // target is entered at a time. Leave also clears the effect, which leaves it at none
            // when the mouse comes to a place without a target.
            Leave();
            over = now;
            if (IDropTarget* t = TargetOf(over)) {
                DWORD e = okEffects;
                if (FAILED(t->DragEnter(data, keys, point, &e)))
                    e = DROPEFFECT_NONE;
                // The target's answer is cut down to what the source allows: with only copy
                // allowed, an answer of move becomes none and the forbidden cursor shows.
                effect = e & okEffects;
            }
        } else if (IDropTarget* t = TargetOf(over)) {
            DWORD e = okEffects;
            if (FAILED(t->DragOver(keys, point, &e)))
                e = DROPEFFECT_NONE;
            effect = e & okEffects;
        }
        if (source)
            source->GiveFeedback(effect);
        // This only replaces the cursor on top of the override stack, so DoDragDrop must have set
        // one before the first move.
        QGuiApplication::changeOverrideCursor(effect & DROPEFFECT_MOVE   ? Qt::DragMoveCursor
                                              : effect & DROPEFFECT_COPY ? Qt::DragCopyCursor
                                              : effect & DROPEFFECT_LINK ? Qt::DragLinkCursor
                                                                         : Qt::ForbiddenCursor);
    }
    // The source's word on going on; without a source, Escape cancels and the button's release drops.
    HRESULT Continue(bool escape, DWORD keys) const {
        if (source)
            return source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & (MK_LBUTTON | MK_RBUTTON)) ? S_OK : DRAGDROP_S_DROP;
    }
    // Acts on the word from Continue. Drop and cancel both finish the drag and end the loop;
    // anything else, such as S_OK, leaves it running.
    void Settle(HRESULT word) {
        if (word == DRAGDROP_S_DROP) {
            IDropTarget* t = TargetOf(over);
            if (t && effect != DROPEFFECT_NONE) {
                // The target is offered only the effect it last agreed to and may still reduce it.
                // A failure or an answer of none leaves dropped false, and the drag then counts as
                // cancelled.
                DWORD e = effect;
                if (FAILED(t->Drop(data, 0, point, &e)))
                    e = DROPEFFECT_NONE;
                effect = e & okEffects;
                dropped = effect != DROPEFFECT_NONE;
                // Drop itself closes the target's visit, so the window is forgotten without a
                // DragLeave.
                over = nullptr;
            } else {
                Leave();
            }
        } else if (word == DRAGDROP_S_CANCEL) {
            Leave();
            cancelled = true;
        } else {
            return;
        }
        // Covers a release over nothing or over an unwilling target. One of the two flags is thus
        // set whenever the loop is told to end, and DragFilter stops acting on either.
        if (!dropped)
            cancelled = true;
        loop->exit();
    }
};
// The drag in progress, null otherwise. It points to a local of DoDragDrop and also serves to
// refuse a second drag and to let CancelDragDrop and a vanishing window reach the running one.
Drag* g_drag = nullptr;

// Installed on the application, this filter sees input for every widget and turns mouse events and
// Escape into steps of the drag. Other presses and keys are swallowed so that no control reacts
// meanwhile, while painting, timers and the rest pass through.
class DragFilter : public QObject {
public:
    explicit DragFilter(Drag& drag) : m_drag(drag) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Once the outcome is settled, events still arriving before the loop returns go their
        // normal way and cannot drop a second time.
        if (m_drag.dropped || m_drag.cancelled)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            Qt::MouseButtons buttons = me->buttons();
            if (event->type() == QEvent::MouseButtonRelease)
                buttons &= ~me->button();
            else
                buttons |= Qt::LeftButton; // the button that started the drag is down
            const DWORD keys = KeyState(buttons, me->modifiers());
            // Move comes first so that the target and its effect belong to the point of this very
            // event; a release that ends a quick movement then drops where the mouse is.
            m_drag.Move(me->globalPosition().toPoint(), keys);
            m_drag.Settle(m_drag.Continue(false, keys));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyRelease:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                m_drag.Settle(m_drag.Continue(true, MK_LBUTTON));
            return true;
        default:
            return false;
        }
    }

private:
    Drag& m_drag;
};

} // namespace

bool IsEqualIID(REFIID a, REFIID b) {
    // The identifiers are plain data of fixed size, so comparing their bytes is enough.
    return std::memcmp(&a, &b, sizeof(IID)) == 0;
}

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
    if (!target)
        return E_INVALIDARG;
    return ui::OnUiThread([&]() -> HRESULT {
        CWnd* wnd = CWnd::FromHandle(hwnd);
        QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
        if (!widget)
            return DRAGDROP_E_INVALIDHWND;
        // A window has at most one target; to change it, the old one must be revoked first.
        if (TargetOf(hwnd))
            return DRAGDROP_E_ALREADYREGISTERED;
        // The registry's own reference: the caller may release its pointer as soon as the
        // registration succeeds.
        target->AddRef();
        widget->setAcceptDrops(true);
        auto* gate = new QtDropGate(hwnd, widget);
        widget->installEventFilter(gate);
        Targets()[hwnd] = Registration{target, widget, gate};
        // The window's end revokes its target.
        QObject::connect(widget, &QObject::destroyed, [hwnd] {
            auto it = Targets().find(hwnd);
            // The handler stays connected after a RevokeDragDrop, so finding no entry is a normal
            // case and the target has then already been released.
            if (it == Targets().end())
                return;
            IDropTarget* t = it->second.target;
            // The entry goes before the target is released, so that code run by the target's last
            // Release no longer finds it registered.
            Targets().erase(it);
            if (g_drag && g_drag->over == hwnd)
                g_drag->over = nullptr;
            t->Release();
        });
        return S_OK;
    });
}

HRESULT RevokeDragDrop(HWND hwnd) {
    return ui::OnUiThread([&]() -> HRESULT {
        auto it = Targets().find(hwnd);
        if (it == Targets().end())
            return DRAGDROP_E_NOTREGISTERED;
        IDropTarget* target = it->second.target;
        // The pointers are copied out because erasing the entry destroys it. Both turn null by
        // themselves if their object is already gone.
        QPointer<QWidget> widget = it->second.widget;
        QPointer<QObject> gate = it->second.gate;
        Targets().erase(it);
        if (g_drag && g_drag->over == hwnd)
            g_drag->over = nullptr;
        if (widget)
            widget->setAcceptDrops(false);
        // Only the gate goes: a search of the widget's children by type would take every child,
        // the gate's class having no meta-object of its own.
        delete gate.data();
        target->Release();
        return S_OK;
    });
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect) {
    // The effect is cleared before the other checks, so a caller that ignores the result still
    // reads that nothing was dropped.
    if (effect)
        *effect = DROPEFFECT_NONE;
    if (!data || !effect)
        return E_INVALIDARG;
    // Runs only on the UI thread, where the events arrive, and only one drag at a time: a target
    // that starts another from within its callbacks gets E_FAIL.
    if (!ui::IsUiThread() || !QApplication::instance() || g_drag)
        return E_FAIL;
    // Our own data travels as the private type and is read back through the same gate as any
    // drop; another data object is handed over as it is.
    IDataObject* carried = data;
    // Either branch leaves exactly one reference in carried, the one taken here or the one a new
    // copy starts with, and the single Release after the loop matches it.
    data->AddRef();
    if (auto* ours = dynamic_cast<FormatData*>(data)) {
        QMimeData mime;
        mime.setData(ui::kDragMimeType, Encode(ours->formats));
        std::optional<Formats> back = Decode(&mime);
        if (!back) {
            data->Release();
            return E_FAIL;
        }
        // The target reads this copy, so emptying or refilling the source during the drag does not
        // change what is dropped.
        auto* copy = new FormatData;
        copy->formats = std::move(*back);
        data->Release();
        carried = copy;
    }
    QEventLoop loop;
    Drag drag;
    drag.data = carried;
    drag.source = source;
    drag.okEffects = okEffects;
    drag.loop = &loop;
    DragFilter filter(drag);
    g_drag = &drag;
    QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    QApplication::instance()->installEventFilter(&filter);
    // Blocks here while the program goes on handling events; the filter, or CancelDragDrop, ends
    // it through Settle.
    loop.exec();
    QApplication::instance()->removeEventFilter(&filter);
    QGuiApplication::restoreOverrideCursor();
    g_drag = nullptr;
    carried->Release();
    if (drag.dropped) {
        *effect = drag.effect;
        return DRAGDROP_S_DROP;
    }
    return DRAGDROP_S_CANCEL;
}

BOOL CancelDragDrop() {
    if (!ui::IsUiThread() || !g_drag)
        return FALSE;
    // Tells the target under the mouse that the drag leaves and asks the loop to end. DoDragDrop
    // itself returns only after control is back in its loop.
    g_drag->Settle(DRAGDROP_S_CANCEL);
    return TRUE;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    // The medium is blanked at the end, so releasing the same one again does nothing.
    if (!medium)
        return;
    if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
        GlobalFree(medium->hGlobal);
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    *medium = STGMEDIUM{0, nullptr, nullptr};
}

// Nothing needs setting up, as the registry and the drag loop create what they need on first use.
HRESULT OleInitialize(void*) {
    return S_OK;
}

void OleUninitialize() {}

HRESULT CoLockObjectExternal(IUnknown* object, BOOL, BOOL) {
    // Takes no reference and keeps no lock; the registry's own reference is what holds a target.
    return object ? S_OK : E_INVALIDARG;
}

// --- the data source ---
class COleDataSource::DataObject : public FormatData {
public:
    // Counts the holders of the COleDataSource, apart from the references to this data object. The
    // data may outlive its source while a receiver still holds it.
    ULONG sourceRefs = 1;
};

COleDataSource::COleDataSource() : m_object(new DataObject) {}

COleDataSource::~COleDataSource() {
    // Gives back only the source's own reference, so an object obtained through GetDataObject
    // stays valid for its holder.
    m_object->Release();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, FORMATETC*) {
    const size_t size = GlobalSize(block);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (!p)
        return;
    // Replaces whatever was stored under this format. After the copy the block is freed here, so
    // the caller must not use or free it again.
    m_object->formats[format].assign(p, p + size);
    GlobalUnlock(block);
    GlobalFree(block);
}

void COleDataSource::Empty() {
    // The object itself stays, so those who got it from GetDataObject see it empty too.
    m_object->formats.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT, IDropSource* source) {
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = ::DoDragDrop(m_object, source, effects, &effect);
    // A cancelled or failed drag answers with no effect, so a caller that moves data can remove
    // the original only on DROPEFFECT_MOVE.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

IDataObject* COleDataSource::GetDataObject() {
    // The reference added here belongs to the caller, who must release it.
    m_object->AddRef();
    return m_object;
}

ULONG COleDataSource::InternalAddRef() {
    return ++m_object->sourceRefs;
}

ULONG COleDataSource::InternalRelease() {
    // Kept in a local because deleting the source can also delete the object that holds the count.
    const ULONG left = --m_object->sourceRefs;
    if (left == 0)
        delete this;
    return left;
}

QMimeData* COleDataSource::MakeMimeData() const {
    auto* mime = new QMimeData;
    // The bytes carry this process's stamp, so Decode accepts them only within the same run. The
    // new object belongs to the caller.
    mime->setData(ui::kDragMimeType, Encode(m_object->formats));
    return mime;
}
