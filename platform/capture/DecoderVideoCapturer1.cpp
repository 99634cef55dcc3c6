/*
 * Reports through Initiate whether the simulated board is installed, whatever the card number, and
 * keeps no state of its own.
 */
#include "platform/capture/DecoderVideoCapturer1.h"

#include "platform/capture/SimBoard.h"

CDecoderVideoCapturer1::CDecoderVideoCapturer1() = default;

CDecoderVideoCapturer1::~CDecoderVideoCapturer1() = default;

bool CDecoderVideoCapturer1::Initiate(ULONG /*card*/) {
    return plat::capture::SimBoard::Instance().IsInstalled();
}

void CDecoderVideoCapturer1::Release() {}
