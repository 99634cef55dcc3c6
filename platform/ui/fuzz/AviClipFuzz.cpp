// Fuzz target of the clip reader of the animation control: any bytes are read or refused, never
// read past their end.
#include "platform/ui/AviClip.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::AviClip clip;
    std::string error;
    if (clip.Parse(data, size, &error))
        for (int i = 0; i < clip.FrameCount(); ++i)
            (void)clip.Frame(i).pixel(0, 0);
    return 0;
}
