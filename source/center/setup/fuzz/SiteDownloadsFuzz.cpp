// The site's files and records that the setup pages read and no other target reads: the keypad
// security (the levels' passwords in DPassword.ini, a level's rights file PSUser1.Dat), the
// capability record the site answers with, and the audio-recording settings (AudioSaveCfg.Dat).
// The first byte picks the file, the rest is its bytes. Whatever the bytes, each reader takes the
// file within its record or refuses it without harm, and what the client writes back reads again
// to the same content.
#include "libs/engine/CFGAudio.h"
#include "platform/tools/VProfile.h"
#include "source/center/setup/AudioRules.h"
#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/FrameRateRules.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/ScramblePassword.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

fs::path SiteFile(const char* name) {
    static const fs::path folder = [] {
        fs::path path = FuzzFolder() / "site";
        std::error_code ec;
        fs::create_directories(path, ec);
        return path;
    }();
    return folder / name;
}

// The field's text up to its terminating zero, which must lie inside it.
std::string FieldText(const char (&field)[260]) {
    const size_t length = strnlen(field, sizeof field);
    Require(length < sizeof field);
    return std::string(field, length);
}

// A profile value as the recorder reads it from its zero-terminated field: up to its first zero.
std::string AsField(const std::string& value) {
    return value.substr(0, value.find('\0'));
}

// DPassword.ini: the image the recorder receives holds the profile's four values, each ended within
// its field, or is refused whole; a level without a password opens with an empty text and one with
// a stored form only with the text it was made from; a planned change is read back as written.
void FuzzKeypadPasswords(const uint8_t* data, size_t size) {
    const fs::path file = SiteFile("DPassword.ini");
    if (!WriteInput(file, data, size))
        return;
    CVProfile profile;
    profile.SetProfileName(file.string());
    tagDPASSWORD_IMAGE image;
    if (BuildDvrPasswordImage(profile, image)) {
        Require(FieldText(image.user) == AsField(ReadDvrUser(profile)));
        Require(FieldText(image.data1) == AsField(ReadDvrStoredForm(profile, 2)));
        Require(FieldText(image.data2) == AsField(ReadDvrStoredForm(profile, 0)));
        Require(FieldText(image.data3) == AsField(ReadDvrStoredForm(profile, 1)));
    } else {
        Require(std::all_of(reinterpret_cast<const uint8_t*>(&image),
                            reinterpret_cast<const uint8_t*>(&image) + sizeof image,
                            [](uint8_t b) { return b == 0; }));
    }
    for (size_t level = 0; level < kDvrLevels; ++level) {
        const std::string stored = ReadDvrStoredForm(profile, level);
        // The empty text's form is 250 '*', which no typed password has.
        Require(DvrPasswordOpens(stored, "") ==
                (stored == kNoPasswordMarker || stored == std::string(kScrambledLength, '*')));
    }
    // Nothing typed: nothing to check and nothing to write, whatever the file holds.
    const DVR_PASSWORD_PLAN none = PlanDvrPasswordChanges(profile, {});
    Require(none.failedLevel == -1 && none.writes.empty());
    // A stored form of Level 1 written into the file comes back as it was written.
    DVR_PASSWORD_PLAN plan;
    const std::string form(kScrambledLength, 'q');
    plan.writes.emplace_back(kDvrLevelRows[0].key, form);
    if (ApplyDvrPasswordPlan(profile, plan))
        Require(ReadDvrStoredForm(profile, 0) == form);
}

// PSUser1.Dat: the rights hold the file's first bytes, a short file from an older recorder leaving
// the rest as they were set.
void FuzzKeypadRights(const uint8_t* data, size_t size) {
    const fs::path file = SiteFile("PSUser1.Dat");
    if (!WriteInput(file, data, size))
        return;
    DVR_RIGHTS rights{};
    rights.fill(0xA5);
    Require(ReadRecordFile(file.string(), rights.data(), rights.size()) == 1);
    const size_t taken = std::min(size, rights.size());
    Require(std::memcmp(rights.data(), data, taken) == 0);
    for (size_t i = taken; i < rights.size(); ++i)
        Require(rights[i] == 0xA5);
}

// The capability record (84 bytes as the session keeps it, any length here): the capture units
// read stay within what a site can have, the coordination of their frame rates keeps every
// camera within the unit's budget and maxima, and the audio boards' channels are counted from
// the codes the record can hold.
void FuzzCapabilities(const uint8_t* data, size_t size) {
    const CaptureUnits units = ReadCaptureUnits(data, size);
    Require(units.count >= 0 && units.count <= kMaxCaptureUnits && units.budget >= 0);
    Coordinators coords;
    if (CreateCoordinators(coords, units)) {
        Require(coords.size() == static_cast<size_t>(units.count));
        int32_t widths[16];
        for (int c = 0; c < 16; ++c)
            widths[c] = c % 3 == 0 ? 704 : 352;
        const uint16_t inUse = size > 2 ? static_cast<uint16_t>(data[1] | data[2] << 8) : 0xFFFF;
        Require(SetupCoordinators(coords, units, inUse, 30, widths) == !coords.empty());
        BalanceCoordinators(coords);
        for (int camera = 0; camera < 16; ++camera) {
            CoordinateCamera(coords, camera, 30);
            const int rate = CoordinatedRate(coords, camera);
            Require(rate >= -1 && rate <= 30);
        }
    }
    const std::vector<uint32_t> codes = CapabilityDeviceCodes(std::span(data, size));
    Require(codes.size() <= (size >= 12 ? (size - 12) / 4 : 0));
    const int channels = CountBoardAudioChannels(codes);
    Require(channels >= 0 && static_cast<size_t>(channels) <= 8 * codes.size());
    uint8_t inUse[16];
    for (size_t c = 0; c < 16; ++c)
        inUse[c] = c < size ? data[c] : 1;
    for (const int kind : {kAudioCardOneChannel, kAudioCardEightChannel, kAudioCardBoards, 0}) {
        const AudioCardInfo card = AudioCardOf(kind, channels);
        Require(card.cameras >= 0 && card.cameras <= 16);
        const uint16_t carried = CarriedAudioMask(0xFFFF, card);
        for (int camera = 1; camera <= 16; ++camera) {
            // No camera past the card's is offered or carried.
            if (IsAudioCameraSelectable(camera, 16, inUse, true, card))
                Require(camera <= card.cameras && (carried >> (camera - 1) & 1u) != 0);
            if (camera > card.cameras)
                Require((carried >> (camera - 1) & 1u) == 0);
        }
    }
}

// AudioSaveCfg.Dat: a whole record is taken as it is; the older 40-byte form is converted; any
// other file reads as the defaults. A file that was converted is rewritten as one whole record,
// which reads back to the same settings.
void FuzzAudioSave(const uint8_t* data, size_t size) {
    const fs::path file = SiteFile("AudioSaveCfg.Dat");
    if (!WriteInput(file, data, size))
        return;
    CCFGAudio audio;
    Require(audio.ReadCFGAudio(file.c_str()) == 1);
    const stAUDIO_SAVE_CONFIG config = audio.GetConfig();
    if (size == sizeof(stAUDIO_SAVE_CONFIG))
        Require(std::memcmp(&config, data, sizeof config) == 0);
    for (int camera = -1; camera < 40; ++camera)
        Require(audio.IsSaveCamera(camera) == 0 || audio.IsSaveCamera(camera) == 1);
    CCFGAudio again;
    Require(again.ReadCFGAudio(file.c_str()) == 1);
    Require(std::memcmp(&again.GetConfig(), &config, sizeof config) == 0);
    Require(fs::file_size(file) == sizeof(stAUDIO_SAVE_CONFIG));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzKeypadPasswords, FuzzKeypadRights, FuzzCapabilities,
                                                    FuzzAudioSave};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
