/*
 * Bridges OLE drag and drop to the four hooks. Register ties the object to one window and format;
 * DragEnter then decides once whether the data fits, DragOver reuses that answer, and DragLeave or
 * Drop ends it. Drop lends the text to OnDrop as a view into the locked memory block, so a hook
 * must copy whatever it wants to keep.
 */
#include "source/center/liveview/windows/DropTargetBase.h"

#include "platform/ui/GlobalMemory.h"
#include "platform/ui/Wnd.h"

#include <cstring>

CDropTargetBase::CDropTargetBase() {
    OleInitialize(nullptr);
    // A strong external lock for the object's lifetime; the destructor releases it after revoking
    // and before OLE is shut down for this thread.
    CoLockObjectExternal(this, TRUE, FALSE);
}

CDropTargetBase::~CDropTargetBase() {
    Revoke();
    CoLockObjectExternal(this, FALSE, FALSE);
    OleUninitialize();
}

long CDropTargetBase::Register(CWnd* window, CLIPFORMAT format) {
    if (!window || !window->m_hWnd || format == 0)
        return E_FAIL;
    // An earlier registration goes first, so one object serves one window at a time and a failure
    // below leaves none in force.
    Revoke();
    m_pTarget = window;
    m_format = format;
    if (FAILED(RegisterDragDrop(window->m_hWnd, this))) {
        m_pTarget = nullptr;
        return 0;
    }
    m_hTarget = window->m_hWnd;
    return 1;
}

void CDropTargetBase::Revoke() {
    if (m_hTarget)
        RevokeDragDrop(m_hTarget);
    m_hTarget = nullptr;
    m_pTarget = nullptr;
}

HRESULT CDropTargetBase::QueryInterface(REFIID iid, void** object) {
    if (!object || (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropTarget)))
        return E_FAIL;
    AddRef();
    *object = static_cast<IDropTarget*>(this);
    return S_OK;
}

ULONG CDropTargetBase::AddRef() {
    return ++m_refs;
}

ULONG CDropTargetBase::Release() {
    // Stops at 0 instead of wrapping round to a huge unsigned count.
    return m_refs > 0 ? --m_refs : 0;
}

HRESULT CDropTargetBase::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!data)
        return E_FAIL;
    m_point = point;
    m_keyState = keyState;
    FORMATETC format{m_format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    m_bOurData = m_hTarget && data->QueryGetData(&format) == S_OK;
    const DROPEFFECT answer = m_bOurData ? OnDragEnter() : DROPEFFECT_NONE;
    if (effect)
        *effect = answer;
    return S_OK;
}

HRESULT CDropTargetBase::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    m_point = point;
    m_keyState = keyState;
    const DROPEFFECT answer = m_bOurData ? OnDragOver() : DROPEFFECT_NONE;
    if (effect)
        *effect = answer;
    return S_OK;
}

HRESULT CDropTargetBase::DragLeave() {
    m_bOurData = false;
    OnDragLeave();
    return S_OK;
}

HRESULT CDropTargetBase::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    // OLE sends no DragLeave after a drop, so the flag is cleared here.
    m_bOurData = false;
    if (!data)
        return E_FAIL;
    if (effect)
        *effect = DROPEFFECT_COPY;
    FORMATETC format{m_format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (const HRESULT hr = data->GetData(&format, &medium); FAILED(hr))
        return hr;
    const auto* text = static_cast<const char*>(GlobalLock(medium.hGlobal));
    // The block's size bounds the search, so text without a zero byte is not read past its end.
    if (text)
        m_dropText = std::string_view(text, strnlen(text, GlobalSize(medium.hGlobal)));
    m_point = point;
    m_keyState = keyState;
    OnDrop();
    // The view must not outlive the lock released just below.
    m_dropText = {};
    if (text)
        GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return S_OK;
}
