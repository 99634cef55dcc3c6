// The main window as the two AUX command windows reach it: where their commands go and the
// panel state they read.
#pragma once

#include <cstdint>
#include <string>

class IPtzAuxOwner {
public:
    virtual ~IPtzAuxOwner() = default;
    // Request 1602 to the current site: camera of the list, command text, parameter.
    virtual void SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) = 0;
    // The AUX command window closed: the panel's C4 button is released.
    virtual void OnAuxCommandWindowClosed() = 0;
    // The PTZ panel's camera, 1..16 (0: none).
    virtual int32_t GetSelectedPtzCamera() = 0;
    // Request 430 with the caller's bytes (the session appends the priority).
    virtual void SendPtzAuxRecord(const void* bytes, int32_t length) = 0;
};
