// Driver base class of a capture board's audio side. A board's driver implements the interface
// below in this order.
#pragma once

#include "platform/capture/CaptureTypes.h"

#include <cstdint>

// A driver can be instantiated only once it overrides all the pure virtual methods below. On
// common ABIs the declaration order fixes each method's place in the virtual table, so after
// inserting or moving one, drivers and callers must be rebuilt together.
class CDecoderAudio1 {
public:
    CDecoderAudio1();
    // Virtual so that deleting a driver through a pointer to this base runs the driver's own
    // destructor.
    virtual ~CDecoderAudio1();
    CDecoderAudio1(const CDecoderAudio1&) = delete;
    CDecoderAudio1& operator=(const CDecoderAudio1&) = delete;

    // Unlike CDecoderVideo1, this base gives Initiate and Release no body, so a driver has no base
    // part to call.
    virtual bool Initiate(ULONG x) = 0;
    virtual void Release() = 0;
    virtual ULONG GetManufacturer() = 0;
    virtual bool GetVersion(ULONG* major, ULONG* minor, ULONG* build) = 0;
    virtual ULONG GetIDDriverCurrent() = 0;
    virtual ULONG GetCountInstances() = 0;
    virtual ULONG GetCountCards() = 0;
    virtual ULONG GetCardInstanceIn(ULONG x) = 0;
    virtual ULONG GetCountInstancesOnCard(ULONG x) = 0;
    virtual ULONG GetModelCard(ULONG x) = 0;
    virtual ULONG GetModelCardByInstance(ULONG x) = 0;
    virtual HANDLE GetHandleEvent(ULONG camera) = 0;
    virtual void* GetBufferRegister(ULONG camera) = 0;
    virtual void* GetBufferProgram(ULONG x) = 0;
    virtual void* GetBufferAudio(ULONG x) = 0;
    virtual ULONG GetAddressProgramLogical(ULONG x) = 0;
    virtual ULONG GetAddressAudioLogical(ULONG x) = 0;
    virtual int64_t* GetTickCounts(ULONG x) = 0;
    virtual int64_t GetFieldCounts(ULONG x) = 0;
    virtual bool ClearFieldCounts(ULONG x) = 0;
    virtual void ClearInterrupt(ULONG x) = 0;
    virtual bool SetupRegisters(ULONG x, bool a, bool b) = 0;
    virtual bool StartCapture(ULONG x, bool flag) = 0;
    virtual void StopCapture(ULONG x) = 0;
};
