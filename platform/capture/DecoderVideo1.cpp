#include "platform/capture/DecoderVideo1.h"

#include "platform/capture/SimBoard.h"

CDecoderVideo1::CDecoderVideo1() = default;

CDecoderVideo1::~CDecoderVideo1() = default;

bool CDecoderVideo1::Initiate(ULONG /*card*/) {
    // The board holds one card; any card number names it.
    return plat::capture::SimBoard::Instance().IsInstalled();
}

void CDecoderVideo1::Release() {
    m_initiated = 0;
}
