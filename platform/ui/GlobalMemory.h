// Global memory blocks by handle, as drag-and-drop data travels in them, and the memory file that
// writes such a block and hands it over (CSharedFile). A bad handle is refused, never followed.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = GMEM_SHARE;

// Blocks are always zero-filled; null when the size cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// A new size for the block, the added bytes zero; null when the handle is bad or the size cannot
// be had (the block then stays as it was).
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null when the block was freed, the handle otherwise.
HGLOBAL GlobalFree(HGLOBAL block);

class CSharedFile {
public:
    explicit CSharedFile(UINT allocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT growBytes = 4096);
    ~CSharedFile();
    CSharedFile(const CSharedFile&) = delete;
    CSharedFile& operator=(const CSharedFile&) = delete;

    // Appends at the position; FALSE when the block cannot grow.
    BOOL Write(const void* data, UINT count);
    size_t GetLength() const { return m_length; }
    // The block, whole steps of the growth long, the written bytes followed by zeros; the file is
    // empty afterwards and the block is the caller's. Null when nothing was ever written.
    HGLOBAL Detach();

private:
    UINT m_flags;
    UINT m_grow;
    HGLOBAL m_block = nullptr;
    size_t m_length = 0;
};
