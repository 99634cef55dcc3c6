// A backup schedule or backup media file as a site folder gives it: whatever the bytes, each
// reader either refuses them and keeps its list, or takes them so that saving in the same form
// gives a file that reads back to the same bytes.
#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/BackupSchedule.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    CBackupSchedule schedule;
    schedule.Create(nullptr);
    BACKUP_SCHEDULE3 kept{};
    kept.szTitle[0] = 'k';
    schedule.AddSchedule(&kept);
    const std::string before = schedule.ToBytes();
    if (!schedule.FromBytes(bytes)) {
        if (schedule.ToBytes() != before)
            std::abort(); // a refusal changed the list
    } else {
        const uint32_t version = schedule.GetHeader().dwVersion;
        const std::string saved = schedule.ToBytes(version);
        if (saved.size() != size)
            std::abort();
        CBackupSchedule again;
        if (!again.FromBytes(saved) || again.GetHeader().dwVersion != version ||
            again.ToBytes(version) != saved)
            std::abort();
    }

    CBackupMedia media;
    tagBACKUP_MEDIA local{};
    local.dwType = BACKUP_MEDIA_LOCAL;
    media.AddMedia(&local);
    const std::string mediaBefore = media.ToBytes();
    if (!media.FromBytes(bytes)) {
        if (media.ToBytes() != mediaBefore)
            std::abort();
    } else if (media.ToBytes() != bytes) {
        std::abort();
    }
    return 0;
}
