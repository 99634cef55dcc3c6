/*
 * Fills and empties messages whose data is a private copy of the caller's bytes, with a flag that
 * says whether the destructor frees it.
 */
#include "libs/filetransfer/ferrow/VFTMsg.h"

#include <cstring>

// Copies share one block, so at most one may carry flag 1, or the block would be freed twice.
CVFTMsg::~CVFTMsg() {
    if (m_bAutoFree == 1)
        Clear();
}

void CVFTMsg::CreateMsg(int32_t id, intptr_t param1, uint32_t param2, int length, const void* data,
                        int autoFree) {
    if (m_bCreated)
        Clear();
    m_nID = id;
    m_nParam1 = param1;
    m_nParam2 = param2;
    m_nLength = length > 0 ? length : 0;
    if (length > 0) {
        m_pData = new BYTE[static_cast<size_t>(length)];
        if (data)
            std::memcpy(m_pData, data, static_cast<size_t>(length));
        else
            std::memset(m_pData, 0, static_cast<size_t>(length));
    }
    m_bCreated = 1;
    m_bAutoFree = autoFree;
}

void CVFTMsg::Clear() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nID = 0;
    m_nParam1 = 0;
    m_nParam2 = 0;
    m_nLength = 0;
    m_bCreated = 0;
    m_bAutoFree = 0;
}
