#include "platform/disc/DiscDrive.h"

#include "platform/base/Settings.h"

// libburn declares itself in namespace burn for C++; libisofs names libburn's data source record
// at global scope without defining it. The image's source is libburn's record: it is handed over
// through a cast.
#include <libburn.h>
#include <libisofs.h>

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace burn;

namespace plat::disc {
namespace {

constexpr std::string_view kDevicesKey = "SOFTWARE\\ZER4\\DiscDevices";
constexpr const char* kDefaultDevice = "/dev/sr0";
// The first volume descriptor of an ISO 9660 image sits at 32 KiB; its bytes 1-5 read "CD001".
constexpr off_t kVolumeDescriptorAt = 32 * 1024;
constexpr size_t kSectorSize = 2048;
// What an in-place blank overwrites: the system area and the volume descriptors that follow it.
constexpr off_t kBlankBytes = 64 * 1024;
constexpr useconds_t kPollMicroseconds = 100 * 1000;
// Media that are overwritten in place and have no blank state of their own: DVD-RAM, DVD-RW
// restricted overwrite, DVD+RW, BD-RE and a pseudo-drive's file.
constexpr int kOverwriteableProfiles[] = {0x12, 0x13, 0x1a, 0x43, 0xffff};

// libburn and libisofs keep process-wide state: they are started once and used by one caller at
// a time. Their messages go to their queues, not to the program's standard error.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

bool StartLibraries() {
    static const bool started = [] {
        if (!burn_initialize())
            return false;
        char all[] = "ALL", never[] = "NEVER", burnPrefix[] = "libburn : ", isoPrefix[] = "libisofs : ";
        burn_msgs_set_severities(all, never, burnPrefix);
        if (iso_init() < 0)
            return false;
        iso_set_msgs_severities(all, never, isoPrefix);
        return true;
    }();
    return started;
}

// A grabbed drive, released (with its tray opened when asked) when the object ends.
class GrabbedDrive {
public:
    explicit GrabbedDrive(const std::string& device) {
        std::vector<char> address(device.begin(), device.end());
        address.push_back('\0');
        if (burn_drive_scan_and_grab(&m_info, address.data(), 1) > 0 && m_info)
            m_drive = m_info[0].drive;
    }
    ~GrabbedDrive() {
        if (m_drive)
            burn_drive_release(m_drive, m_eject ? 1 : 0);
        if (m_info)
            burn_drive_info_free(m_info);
    }
    GrabbedDrive(const GrabbedDrive&) = delete;
    GrabbedDrive& operator=(const GrabbedDrive&) = delete;

    burn_drive* Get() const { return m_drive; }
    void EjectOnRelease() { m_eject = true; }

private:
    burn_drive_info* m_info = nullptr;
    burn_drive* m_drive = nullptr;
    bool m_eject = false;
};

// The disc's state, asked until the drive has settled.
burn_disc_status DiscStatus(burn_drive* drive) {
    burn_disc_status status = burn_disc_get_status(drive);
    for (int tries = 0; status == BURN_DISC_UNREADY && tries < 50; ++tries) {
        usleep(kPollMicroseconds);
        status = burn_disc_get_status(drive);
    }
    return status;
}

bool IsOverwriteable(burn_drive* drive) {
    int profile = 0;
    char name[80] = {};
    if (burn_disc_get_profile(drive, &profile, name) <= 0)
        return false;
    for (int p : kOverwriteableProfiles)
        if (p == profile)
            return true;
    return false;
}

// True when an overwriteable disc carries an image: its first volume descriptor is there.
bool HoldsImage(burn_drive* drive) {
    std::array<char, kSectorSize> sector{};
    off_t count = 0;
    // bit1: a disc or file too short to read there is no error worth a message.
    if (burn_read_data(drive, kVolumeDescriptorAt, sector.data(), sector.size(), &count, 2) <= 0 || count < 6)
        return false;
    return std::memcmp(sector.data() + 1, "CD001", 5) == 0;
}

// Waits for a started erase or write to end and tells whether the drive did it well.
bool WaitForDrive(burn_drive* drive) {
    while (burn_drive_get_status(drive, nullptr) == BURN_DRIVE_SPAWNING)
        usleep(kPollMicroseconds);
    burn_progress progress{};
    while (burn_drive_get_status(drive, &progress) != BURN_DRIVE_IDLE)
        usleep(kPollMicroseconds);
    return burn_drive_wrote_well(drive) == 1;
}

// The state of a disc before a write: writable (blank and, when overwritten in place, without an
// image) or why not.
DiscResult WritableState(burn_drive* drive) {
    switch (DiscStatus(drive)) {
    case BURN_DISC_BLANK:
        return IsOverwriteable(drive) && HoldsImage(drive) ? DiscResult::kNotBlank : DiscResult::kOk;
    case BURN_DISC_FULL:
    case BURN_DISC_APPENDABLE:
        return burn_disc_erasable(drive) ? DiscResult::kNotBlank : DiscResult::kNotErasable;
    default:
        return DiscResult::kNoDisc;
    }
}

burn::burn_source* AsBurnSource(::burn_source* source) {
    return reinterpret_cast<burn::burn_source*>(source);
}

struct ImageDeleter {
    void operator()(IsoImage* image) const { iso_image_unref(image); }
};
struct WriteOptsDeleter {
    void operator()(IsoWriteOpts* opts) const { iso_write_opts_free(opts); }
};
struct SourceDeleter {
    void operator()(::burn_source* source) const { burn_source_free(AsBurnSource(source)); }
};
struct BurnOptsDeleter {
    void operator()(burn_write_opts* opts) const { burn_write_opts_free(opts); }
};

// The layout of one closed single-track disc; the parts are freed in their own order.
class DiscLayout {
public:
    DiscLayout()
        : m_disc(burn_disc_create()), m_session(burn_session_create()), m_track(burn_track_create()) {}
    ~DiscLayout() {
        if (m_track)
            burn_track_free(m_track);
        if (m_session)
            burn_session_free(m_session);
        if (m_disc)
            burn_disc_free(m_disc);
    }
    DiscLayout(const DiscLayout&) = delete;
    DiscLayout& operator=(const DiscLayout&) = delete;

    bool Build(burn::burn_source* source) {
        if (!m_disc || !m_session || !m_track)
            return false;
        burn_track_define_data(m_track, 0, 0, 1, BURN_MODE1);
        return burn_track_set_source(m_track, source) == BURN_SOURCE_OK &&
               burn_session_add_track(m_session, m_track, BURN_POS_END) &&
               burn_disc_add_session(m_disc, m_session, BURN_POS_END);
    }
    burn_disc* Disc() const { return m_disc; }

private:
    burn_disc* m_disc;
    burn_session* m_session;
    burn_track* m_track;
};

std::optional<char> UpperLetter(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper < 'A' || upper > 'Z')
        return std::nullopt;
    return upper;
}

} // namespace

std::string DiscDevice(char letter) {
    const std::optional<char> upper = UpperLetter(letter);
    if (!upper)
        return {};
    std::string device = Settings::GetString(Hive::LocalMachine, kDevicesKey, std::string_view(&*upper, 1));
    return device.empty() ? std::string(kDefaultDevice) : device;
}

bool SetDiscDevice(char letter, const std::string& device) {
    const std::optional<char> upper = UpperLetter(letter);
    return upper &&
           Settings::SetString(Hive::LocalMachine, kDevicesKey, std::string_view(&*upper, 1), device) == 0;
}

DiscResult BlankDisc(const std::string& device) {
    std::lock_guard guard(LibraryLock());
    if (!StartLibraries())
        return DiscResult::kNoDrive;
    GrabbedDrive drive(device);
    if (!drive.Get())
        return DiscResult::kNoDrive;
    switch (DiscStatus(drive.Get())) {
    case BURN_DISC_BLANK: {
        if (!IsOverwriteable(drive.Get()) || !HoldsImage(drive.Get()))
            return DiscResult::kOk;
        std::vector<char> zeros(kBlankBytes, 0);
        // bit0: flush the drive's buffer, so the descriptors are gone when this returns.
        return burn_random_access_write(drive.Get(), 0, zeros.data(), kBlankBytes, 1) > 0
                   ? DiscResult::kOk
                   : DiscResult::kFailed;
    }
    case BURN_DISC_FULL:
    case BURN_DISC_APPENDABLE:
        if (!burn_disc_erasable(drive.Get()))
            return DiscResult::kNotErasable;
        burn_disc_erase(drive.Get(), 1);
        return WaitForDrive(drive.Get()) ? DiscResult::kOk : DiscResult::kFailed;
    default:
        return DiscResult::kNoDisc;
    }
}

DiscResult EjectDisc(const std::string& device) {
    std::lock_guard guard(LibraryLock());
    if (!StartLibraries())
        return DiscResult::kNoDrive;
    GrabbedDrive drive(device);
    if (!drive.Get())
        return DiscResult::kNoDrive;
    drive.EjectOnRelease();
    return DiscResult::kOk;
}

DiscResult WriteFolder(const std::string& device, const std::filesystem::path& folder,
                       const std::string& volumeId) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return DiscResult::kNoSource;
    std::lock_guard guard(LibraryLock());
    if (!StartLibraries())
        return DiscResult::kNoDrive;
    GrabbedDrive drive(device);
    if (!drive.Get())
        return DiscResult::kNoDrive;
    if (const DiscResult state = WritableState(drive.Get()); state != DiscResult::kOk)
        return state;

    // The image: the folder's tree as it is on disk, hidden files too, links not followed.
    IsoImage* rawImage = nullptr;
    if (iso_image_new(volumeId.c_str(), &rawImage) < 0)
        return DiscResult::kFailed;
    std::unique_ptr<IsoImage, ImageDeleter> image(rawImage);
    iso_tree_set_follow_symlinks(image.get(), 0);
    iso_tree_set_ignore_hidden(image.get(), 0);
    if (iso_tree_add_dir_rec(image.get(), iso_image_get_root(image.get()), folder.c_str()) < 0)
        return DiscResult::kNoSource;
    IsoWriteOpts* rawOpts = nullptr;
    // Profile 1 (backup) keeps names, times and sizes as they are, with Rock Ridge.
    if (iso_write_opts_new(&rawOpts, 1) < 0)
        return DiscResult::kFailed;
    std::unique_ptr<IsoWriteOpts, WriteOptsDeleter> opts(rawOpts);
    iso_write_opts_set_joliet(opts.get(), 1);
    iso_write_opts_set_joliet_long_names(opts.get(), 1);
    ::burn_source* rawSource = nullptr;
    if (iso_image_create_burn_source(image.get(), opts.get(), &rawSource) < 0 || !rawSource)
        return DiscResult::kFailed;
    std::unique_ptr<::burn_source, SourceDeleter> source(rawSource);
    const off_t imageBytes = AsBurnSource(source.get())->get_size(AsBurnSource(source.get()));

    DiscLayout layout;
    if (!layout.Build(AsBurnSource(source.get())))
        return DiscResult::kFailed;
    std::unique_ptr<burn_write_opts, BurnOptsDeleter> writeOpts(burn_write_opts_new(drive.Get()));
    if (!writeOpts)
        return DiscResult::kFailed;
    burn_write_opts_set_perform_opc(writeOpts.get(), 0);
    burn_write_opts_set_multi(writeOpts.get(), 0);
    burn_write_opts_set_underrun_proof(writeOpts.get(), 1);
    char reasons[BURN_REASONS_LEN] = {};
    if (burn_write_opts_auto_write_type(writeOpts.get(), layout.Disc(), reasons, 0) == BURN_WRITE_NONE)
        return DiscResult::kNoDisc;
    if (burn_disc_available_space(drive.Get(), writeOpts.get()) < imageBytes)
        return DiscResult::kTooBig;
    burn_disc_write(writeOpts.get(), layout.Disc());
    return WaitForDrive(drive.Get()) ? DiscResult::kOk : DiscResult::kFailed;
}

std::string DiscResultReason(DiscResult result) {
    switch (result) {
    case DiscResult::kOk:
        return {};
    case DiscResult::kNoDrive:
        return "the burner cannot be opened";
    case DiscResult::kNoDisc:
        return "no usable disc in the drive";
    case DiscResult::kNotBlank:
        return "the disc holds data: format it first";
    case DiscResult::kNotErasable:
        return "the disc holds data and cannot be erased";
    case DiscResult::kTooBig:
        return "not enough room on the disc";
    case DiscResult::kNoSource:
        return "the drive's folder cannot be read";
    case DiscResult::kFailed:
        break;
    }
    return "the drive reported a failed write";
}

std::string BackupVolumeId(int year, int month, int day, int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "BACKUP_%04d%02d%02d_%02d%02d", year, month, day, hour, minute);
    return text;
}

} // namespace plat::disc
