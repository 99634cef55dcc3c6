/*
 * Copies a site's camera titles and kind bytes out of the setup store's raw block once, so later
 * lookups read only that copy.
 */
#include "source/center/liveview/LivePictureSink.h"

#include "source/center/session/SiteSetupStore.h"

#include <cstring>

namespace {
// In a hardware block: the kind bytes of the 16 cameras at its start, their titles from offset 16.
constexpr size_t kNamesOffset = 16;
// From copies up to byte 16 + 16 * 14 = 240, so a smaller block would be read past its end.
static_assert(kNamesOffset + LiveCameraTitles::kCameras * LiveCameraTitles::kNameSize <=
              CSiteSetupStore::kHwSetupSize);
} // namespace

LiveCameraTitles LiveCameraTitles::From(const CSiteSetupStore& store) {
    LiveCameraTitles titles;
    titles.loaded = store.m_bHwLoaded != 0;
    if (!titles.loaded)
        return titles;
    std::memcpy(titles.kinds.data(), store.m_abHwSetup, titles.kinds.size());
    std::memcpy(titles.names.data(), store.m_abHwSetup + kNamesOffset, titles.names.size());
    return titles;
}

bool LiveCameraTitles::Get(int camera, std::string& title, BYTE& kind) const {
    if (!loaded || camera < 0 || camera >= kCameras)
        return false;
    const char* name = names.data() + kNameSize * static_cast<size_t>(camera);
    // A title filling all 14 bytes has no NUL; without the bound it would run on into the next
    // camera's.
    title.assign(name, strnlen(name, kNameSize));
    kind = kinds[static_cast<size_t>(camera)];
    return true;
}
