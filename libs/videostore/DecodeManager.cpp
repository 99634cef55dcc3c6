#include "libs/videostore/DecodeManager.h"

#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The decoder of each codec type.
struct DecoderKind {
    long type;
    CEngineDecoder* (*make)();
};

const DecoderKind kDecoders[] = {
    {plat::codec::kCodecOwnFirst,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderK(101, 0)); }},
    {plat::codec::kCodecOwnSecond,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderK(121, 0)); }},
    {plat::codec::kCodecH263,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderH263(1)); }},
};

bool IsOutputType(long type) {
    return type == plat::codec::kOutputYuy2Overlay || type == plat::codec::kOutputYuy2 ||
           type == plat::codec::kOutputBgr24;
}

// Decoders their managers let go of, reset, for the next manager that asks for the same codec
// and output type. A decoder made afresh pays for its first pictures with zero-filled tables,
// frame buffers and picture, page faults included, which costs a seek on a new reader more than
// the decoding itself; a kept one decodes at once. A few of each kind are kept, so the memory
// they hold stays small; the rest are deleted.
class DecoderPool {
public:
    static constexpr size_t kPerKind = 4;

    // A kept decoder of the kind, or null.
    std::unique_ptr<CEngineDecoder> Take(long type, long output) {
        std::lock_guard lock(m_lock);
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it)
            if (it->type == type && it->output == output) {
                std::unique_ptr<CEngineDecoder> decoder = std::move(it->decoder);
                m_idle.erase(it);
                return decoder;
            }
        return nullptr;
    }
    void Give(std::unique_ptr<CEngineDecoder> decoder, long type, long output) {
        if (!decoder)
            return;
        decoder->Reset();
        {
            std::lock_guard lock(m_lock);
            const auto kept = std::count_if(m_idle.begin(), m_idle.end(), [&](const Idle& i) {
                return i.type == type && i.output == output;
            });
            if (size_t(kept) < kPerKind) {
                m_idle.push_back(Idle{type, output, std::move(decoder)});
                return;
            }
        }
        // Deleted outside the lock: a decoder's end frees its buffers.
        decoder.reset();
    }

private:
    struct Idle {
        long type;
        long output;
        std::unique_ptr<CEngineDecoder> decoder;
    };
    std::mutex m_lock;
    std::vector<Idle> m_idle;
};

// Never destroyed: managers of static objects may let their decoders go while the program ends.
DecoderPool& Pool() {
    static DecoderPool* const pool = new DecoderPool;
    return *pool;
}

} // namespace

CDecodeManager::~CDecodeManager() {
    Destroy();
}

void CDecodeManager::ReleaseDecoder() {
    // A decoder that failed a picture may keep what the damaged stream left in its context (a
    // reset drops only its pictures): it is deleted rather than handed to the next manager.
    std::unique_ptr<CEngineDecoder> decoder(m_pDecoder);
    if (m_bFailed)
        decoder.reset();
    Pool().Give(std::move(decoder), m_nDecoderType, m_wOutputType);
    m_bFailed = false;
    m_pDecoder = nullptr;
    m_bCreated = 0;
    m_wOutputType = 202;
    m_nDecoderType = 101;
}

bool CDecodeManager::InitDecompress(long decoderType, long outputType) {
    ReleaseDecoder();
    for (const auto& kind : kDecoders) {
        if (kind.type != decoderType)
            continue;
        std::unique_ptr<CEngineDecoder> decoder = Pool().Take(decoderType, outputType);
        if (!decoder) {
            decoder.reset(kind.make());
            if (!decoder)
                return false;
            if (IsOutputType(outputType))
                decoder->SetOutputType(outputType);
        }
        m_pDecoder = decoder.release();
        m_wOutputType = static_cast<uint16_t>(outputType);
        m_nDecoderType = static_cast<int>(decoderType);
        m_bCreated = 1;
        return true;
    }
    return false;
}

long CDecodeManager::Create(long decoderType, long outputType) {
    return InitDecompress(decoderType, outputType) ? DM_OK : DM_ERR_NO_DECODER_FOR_TYPE;
}

long CDecodeManager::Destroy() {
    ReleaseDecoder();
    return DM_OK;
}

long CDecodeManager::SetFrame(BYTE* data, long length, BYTE** picture, long* size) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    if (!m_pDecoder->Decode(data, length)) {
        m_bFailed = true;
        return DM_ERR_DECODE;
    }
    BYTE* image = m_pDecoder->GetImage();
    const long bytes = m_pDecoder->GetImageSize();
    if (picture)
        *picture = image;
    if (size)
        *size = bytes;
    return bytes > 0 && image ? DM_OK : DM_ERR_DECODE;
}

long CDecodeManager::TakePicture(std::vector<BYTE>& into) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    return m_pDecoder->SwapImage(into) ? DM_OK : DM_ERR_DECODE;
}

long CDecodeManager::SetReferenceFrame(BYTE* data, long length) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    if (!m_pDecoder->DecodeReference(data, length)) {
        m_bFailed = true;
        return DM_ERR_DECODE;
    }
    return DM_OK;
}

long CDecodeManager::GetDecompressedImageRes(long* width, long* height) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    if (width)
        *width = m_pDecoder->GetWidth();
    if (height)
        *height = m_pDecoder->GetHeight();
    return DM_OK;
}

int CDecodeManager::IsMatchCurrentDecompress(long decoderType) {
    // A manager left without a decoder matches no type, so its consumer restarts it.
    return m_pDecoder && decoderType == m_nDecoderType ? 1 : 0;
}

long CDecodeManager::RestartDecompress(long* decoderType, long* outputType) {
    if (decoderType)
        InitDecompress(*decoderType, outputType ? *outputType : m_wOutputType);
    else if (outputType)
        InitDecompress(m_nDecoderType, *outputType);
    return DM_OK;
}
