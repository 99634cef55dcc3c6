// Feeds the decoder of the system's own codec with arbitrary bytes, as stored frames can hold
// them: it must refuse what it cannot read and never read past the bytes given.
#include "platform/codec/EngineDecoderK.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CEngineDecoderK decoder(101, 0);
    if (size > 0 && (data[0] & 1))
        decoder.SetOutputType(203);
    decoder.Decode(data, static_cast<long>(size));
    return 0;
}
