// One state object of a state set: a channel's current and previous state, with a name and an
// object number that the recorder program may use.
#pragma once

#include "libs/statuslink/MsgWindow.h"

#include <cstdint>
#include <string>
#include <string_view>

class CStatus {
public:
    // State of an object that has never been set.
    static constexpr uint32_t kUnset = 4;

    CStatus() = default;
    virtual ~CStatus() = default;

    void Create(uint32_t index, uint32_t kind);
    virtual uint32_t GetCurrentState() const { return m_nCurrentState; }
    // The current state becomes the last one.
    virtual void SetCurrentState(uint32_t state);
    // Current state 0.
    virtual void ResetCurrentState() { m_nCurrentState = 0; }
    uint32_t GetLastState() const { return m_nLastState; }

    uint32_t GetIndex() const { return m_nIndex; }
    uint32_t GetKind() const { return m_nKind; }
    void SetStatusName(std::string_view name) { m_strName = name; }
    const std::string& GetStatusName() const { return m_strName; }
    void SetMesageWnd(osprane::MsgWindow* window) { m_hWnd = osprane::HandleOf(window); }
    // Stored only when below 16.
    void SetObjectInfo(uint32_t info);
    int32_t GetObjectInfo() const { return m_nObjectInfo; }

private:
    uint32_t m_nIndex = 0;
    int32_t m_nObjectInfo = -1;
    std::string m_strName;
    uint32_t m_nCurrentState = kUnset;
    uint32_t m_nLastState = kUnset;
    uint32_t m_nKind = 0;
    osprane::HWND m_hWnd = 0;
};
