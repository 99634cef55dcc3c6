// Feeds the H.263 decoder a stream of pictures as stored and live frames hold them: the first byte
// picks the output form and how each picture is taken (bit n: picture n only as a reference), the
// rest is the pictures, each after its length in two bytes. A picture decoded is one of a codec
// size, whole in the output form; one refused leaves the last picture as it was; one taken only as
// a reference leaves none; a reset leaves none and the stream decodes on.
#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineDecoderH263.h"
#include "testing/fuzz/FuzzFolder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using fuzz_support::Require;
using namespace plat::codec;

constexpr long kOutputs[] = {kOutputYuy2, kOutputYuy2Overlay, kOutputBgr24};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libavcodec's complaints about broken pictures are many and tell nothing here.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (size < 2)
        return 0;
    CEngineDecoderH263 decoder(1);
    const long output = kOutputs[data[0] % 3];
    Require(decoder.SetOutputType(output));
    const uint8_t references = data[1];
    size_t at = 2;
    for (int picture = 0; at + 2 <= size; ++picture) {
        const size_t length = std::min<size_t>(data[at] | (size_t(data[at + 1]) << 8), size - at - 2);
        const BYTE* bytes = data + at + 2;
        at += 2 + length;
        if (length == 0) {
            // An empty piece stands for another stream: the decoder starts again.
            decoder.Reset();
            Require(!decoder.GetImage() && decoder.GetImageSize() == 0 && decoder.GetWidth() == 0);
            continue;
        }
        const BYTE* before = decoder.GetImage();
        const long beforeSize = decoder.GetImageSize();
        const int width = decoder.GetWidth(), height = decoder.GetHeight();
        if (picture < 8 && (references >> picture) & 1) {
            if (decoder.DecodeReference(bytes, static_cast<long>(length)))
                Require(!decoder.GetImage() && decoder.GetImageSize() == 0);
            else
                Require(decoder.GetImage() == before && decoder.GetImageSize() == beforeSize);
            continue;
        }
        if (!decoder.Decode(bytes, static_cast<long>(length))) {
            Require(decoder.GetImage() == before && decoder.GetImageSize() == beforeSize &&
                    decoder.GetWidth() == width && decoder.GetHeight() == height);
            continue;
        }
        Require(IsCodecPictureSize(decoder.GetWidth(), decoder.GetHeight()));
        Require(decoder.GetImage() != nullptr &&
                decoder.GetImageSize() == PictureBytes(output, decoder.GetWidth(), decoder.GetHeight()));
        // The picture can be handed over whole.
        if (picture % 2) {
            const size_t bytes = static_cast<size_t>(decoder.GetImageSize());
            std::vector<uint8_t> taken;
            Require(decoder.SwapImage(taken) && taken.size() == bytes);
            Require(!decoder.GetImage() && decoder.GetImageSize() == 0);
        }
    }
    return 0;
}
