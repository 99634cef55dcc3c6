// A small drop target of the window layer's drag and drop: it keeps the last point and key state
// of the drag and the dropped text, and leaves what a drag means to four hooks of the class that
// derives from it. Registered for one window and one clipboard format; data that does not carry
// that format is refused from the moment it enters (no cursor offers a drop) and never dropped.
// Its owner deletes it: Release never does.
#pragma once

#include "platform/ui/DragDrop.h"

#include <string_view>

class CWnd;

class CDropTargetBase : public IDropTarget {
public:
    CDropTargetBase();
    // Revokes a registration still in force, so the window layer never keeps a target gone.
    ~CDropTargetBase() override;
    CDropTargetBase(const CDropTargetBase&) = delete;
    CDropTargetBase& operator=(const CDropTargetBase&) = delete;

    // E_FAIL for a null window or format 0; else registers this target for the window: 1 when
    // that succeeded, 0 when it failed.
    long Register(CWnd* window, CLIPFORMAT format);
    void Revoke();
    bool IsRegistered() const { return m_hTarget != nullptr; }

    // IUnknown: this object answers for itself and IDropTarget only.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDropTarget. Points come in screen coordinates.
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

protected:
    // Hooks. The base drops nothing and offers a link while the data is of its format.
    virtual void OnDrop() {}
    virtual DROPEFFECT OnDragOver() { return DROPEFFECT_LINK; }
    virtual void OnDragLeave() {}
    virtual DROPEFFECT OnDragEnter() { return DROPEFFECT_LINK; }

    // The dropped text up to its first zero byte, within its block (only during OnDrop).
    std::string_view m_dropText;
    POINTL m_point{0, 0};
    DWORD m_keyState = 0;
    // The registered window, null while none is registered.
    CWnd* m_pTarget = nullptr;
    HWND m_hTarget = nullptr;
    CLIPFORMAT m_format = 0;

private:
    ULONG m_refs = 1;
    bool m_bOurData = false; // the data of the drag now over the window carries our format
};
