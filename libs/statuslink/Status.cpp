/*
 * Stores a channel's state and moves the one it replaces into the last state, even when both are
 * equal.
 */
#include "libs/statuslink/Status.h"

void CStatus::Create(uint32_t index, uint32_t kind) {
    m_nIndex = index;
    m_nKind = kind;
}

void CStatus::SetCurrentState(uint32_t state) {
    m_nLastState = m_nCurrentState;
    m_nCurrentState = state;
}

void CStatus::SetObjectInfo(uint32_t info) {
    if (info < 16)
        m_nObjectInfo = static_cast<int32_t>(info);
}
