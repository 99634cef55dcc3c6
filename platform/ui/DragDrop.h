// Drag and drop between this program's windows, in the shape of the system's drop targets and
// data sources: a window registers a drop target (RegisterDragDrop) and hears DragEnter,
// DragOver, DragLeave and Drop; a data source holds data by clipboard format and runs the drag
// (DoDragDrop), a loop that follows the mouse until the button comes up (drop) or Escape
// (cancel). The data travels as one private MIME type stamped with this process: a drop that
// comes from another program, or carries another type, is refused before any target hears it.
#pragma once

#include "platform/ui/GlobalMemory.h"
#include "platform/ui/WinDefs.h"

#include <map>
#include <vector>

class QMimeData;

using HRESULT = int32_t;
using CLIPFORMAT = uint16_t;
using DROPEFFECT = DWORD;
using IID = GUID;
using REFIID = const IID&;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
inline constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
inline constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
inline constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;
inline constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

inline constexpr CLIPFORMAT CF_TEXT = 1;
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD TYMED_HGLOBAL = 1;

struct POINTL {
    LONG x;
    LONG y;
};

struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct IUnknown;
struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
};

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDataObject{0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropSource{0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDropTarget{0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
bool IsEqualIID(REFIID a, REFIID b);

struct IUnknown {
    virtual ~IUnknown() = default;
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

// The data of a drag, as a drop target reads it.
struct IDataObject : IUnknown {
    // A copy of the data in a new block (medium->hGlobal), freed by ReleaseStgMedium.
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// What the dragging side says while the drag runs: go on, drop or cancel; and the cursor.
struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

// The window's drop target (held until it is revoked or the window goes); points are given in
// screen coordinates.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// Runs the drag until the drop (DRAGDROP_S_DROP, effect the target's) or the cancel
// (DRAGDROP_S_CANCEL, effect none). On the user-interface thread only.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
// Ends a running drag as Escape would (for a window that hears Escape as a posted message).
BOOL CancelDragDrop();
// Frees the block of a medium that GetData filled.
void ReleaseStgMedium(STGMEDIUM* medium);
// The object library needs no start-up here; these keep the calls' shape.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases);

// The data source of a drag: data by format, the drag itself, and a count of references that
// deletes the source at 0 (made with new, released when done).
class COleDataSource {
public:
    COleDataSource();
    virtual ~COleDataSource();
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Takes the block over (it is freed with the source).
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, FORMATETC* formatEtc = nullptr);
    void Empty();
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startRect = nullptr, IDropSource* source = nullptr);
    IDataObject* GetDataObject();
    ULONG InternalAddRef();
    ULONG InternalRelease();
    ULONG ExternalRelease() { return InternalRelease(); }
    // The data as it travels: the private type, stamped with this process.
    QMimeData* MakeMimeData() const;

private:
    class DataObject;
    DataObject* m_object;
};

namespace ui {
// The private type of drag data. Its bytes: the sender's process id (8 bytes, little-endian), the
// sender's 16-byte token, then per format its number (2 bytes), length (4 bytes) and data.
inline constexpr const char* kDragMimeType = "application/x-dizude-drag";
} // namespace ui
