// Driver base class of a capture board's video side. A board's driver implements the interface
// below in this order; callers that hold only this base reach each operation by its place.
#pragma once

#include "platform/capture/CaptureTypes.h"

#include <cstdint>

class CDecoderVideo1 {
public:
    CDecoderVideo1();
    virtual ~CDecoderVideo1();
    CDecoderVideo1(const CDecoderVideo1&) = delete;
    CDecoderVideo1& operator=(const CDecoderVideo1&) = delete;

    // The base's part of opening: true when a capture board is installed. It leaves the
    // initiated mark to the driver.
    virtual bool Initiate(ULONG card);
    // The base's part of closing: clears the initiated mark.
    virtual void Release();
    virtual ULONG GetManufacturer() = 0;
    virtual bool GetVersion(ULONG* major, ULONG* minor, ULONG* build) = 0;
    virtual ULONG GetIDDriverCurrent() = 0;
    virtual ULONG GetCountInstances() = 0;
    virtual ULONG GetCountCards() = 0;
    virtual ULONG GetCardInstanceIn(ULONG instance) = 0;
    virtual ULONG GetCountInstancesOnCard(ULONG card) = 0;
    virtual ULONG GetModelCard(ULONG card) = 0;
    virtual ULONG GetModelCardByInstance(ULONG instance) = 0;
    virtual HANDLE GetHandleEvent(ULONG chip) = 0;
    virtual void* GetBufferRegister(ULONG camera) = 0;
    virtual void* GetBufferProgram(ULONG x) = 0;
    virtual void* GetBufferVideo(ULONG chip) = 0;
    virtual ULONG GetAddressProgramLogical(ULONG x) = 0;
    virtual ULONG GetAddressVideoLogical(ULONG x) = 0;
    virtual int64_t* GetTickCounts(ULONG x) = 0;
    virtual int64_t GetFieldCounts(ULONG x) = 0;
    virtual bool ClearFieldCounts(ULONG x) = 0;
    virtual void ClearInterrupt(ULONG x) = 0;
    virtual bool SetupRegisters(ULONG x, bool a, bool b) = 0;
    virtual bool StartCapture(ULONG kind, bool flag) = 0;
    virtual void StopCapture(ULONG kind) = 0;
    virtual bool IsVideoPresentNow(ULONG camera) = 0;
    virtual void Switch(ULONG x, ULONG y, bool flag) = 0;
    virtual void LED(ULONG x, bool on) = 0;
    virtual bool SetupDecimation(ULONG x, ULONG y) = 0;
    virtual bool SetupDecimations(ULONG x) = 0;

protected:
    BYTE m_initiated = 0;     // set by a driver whose board is open
    ULONG m_channelCount = 0; // cameras the driver serves
};
