// vsinfo.vif bytes as a file or a site gives them: the reader must refuse what no form has and
// leave a manager that answers its zone and GMT difference; frame ids convert through it.
#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VIFManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so that a read past the record meets the sanitizer.
    uint8_t* bytes = new uint8_t[size];
    if (size)
        std::memcpy(bytes, data, size);
    CVIFManager manager;
    const long result = manager.LoadVIF(bytes, size, static_cast<int>(size & 1));
    if (result == VS_OK) {
        const tagVDBSITEINFORMATION_2_1* info = manager.GetVIFInfo();
        // The current form is taken only with its texts terminated.
        if (bytes[46] != 0 && !std::memchr(info->szFreeText, 0, VIF_TEXT_LEN))
            std::abort();
        tagBOX_FRAMEID first{};
        first.dwTime = 946732455;
        CSIBoxFrameID id;
        id.Convert(&first, &manager);
        id.ConvertDown(&first, &manager);
        (void)manager.IsTimeZoneDiff();
        (void)manager.GetTimeZoneInfo()->Bias;
    } else if (result != VS_ERR_SITEINFO_SIZE && result != VS_ERR_SITEINFO_TEXT) {
        std::abort();
    }
    delete[] bytes;
    return 0;
}
