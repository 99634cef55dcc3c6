// The station's list files of fixed records: a site's disk list (backupdisklist.dat) and a
// settings file of the backup jobs (FileSettings). The first byte picks which, the rest is the
// file. Whatever the bytes, a file is read whole or refused, and what is written back reads again
// to the same list, version and records.
#include "platform/setupfiles/DiskList.h"
#include "platform/setupfiles/FileSettings.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

bool SameDisks(const CDiskList& a, const CDiskList& b) {
    if (a.GetItemCount() != b.GetItemCount())
        return false;
    for (int i = 0; i < a.GetItemCount(); ++i)
        if (a.GetDiskName(i) != b.GetDiskName(i) || a.GetDiskType(i) != b.GetDiskType(i))
            return false;
    return true;
}

void FuzzDiskList(const uint8_t* data, size_t size) {
    const auto file = FuzzFolder() / "backupdisklist.dat";
    if (!WriteInput(file, data, size))
        return;
    CDiskList list;
    const bool read = list.Open(file.string());
    CDiskList fromBytes;
    Require(fromBytes.FromBytes(std::string_view(reinterpret_cast<const char*>(data), size)) == read);
    Require(SameDisks(list, fromBytes));
    if (!read) {
        Require(list.GetItemCount() == 0);
        return;
    }
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const std::string name = list.GetDiskName(i);
        Require(name.size() == 2 && std::islower(static_cast<unsigned char>(name[0])) && name[1] == ':');
        Require(list.HasDisk(name));
    }
    const auto back = FuzzFolder() / "backupdisklist.back";
    Require(list.SaveFile(back.string()));
    CDiskList again;
    Require(again.Open(back.string()));
    Require(SameDisks(list, again));
}

void FuzzFileSettings(const uint8_t* data, size_t size) {
    const auto file = FuzzFolder() / "JobData.dat";
    if (!WriteInput(file, data, size))
        return;
    CFileSettings settings;
    if (!settings.Initiate(file.string())) {
        Require(!settings.IsOpen());
        return;
    }
    std::vector<uint8_t> records;
    Require(settings.ReadSettings(records));
    Require(records.size() == settings.GetLength() && records.size() + CFileSettings::kHeaderSize == size);
    int major = 0, minor = 0;
    settings.GetVersionSettings(&major, &minor);
    Require(settings.Release());

    // Written afresh with the same version and records, the file reads back to them.
    const auto back = FuzzFolder() / "JobData.back";
    CFileSettings copy;
    Require(copy.Create(back.string()));
    Require(copy.SetVersionSettings(major, minor));
    if (!records.empty())
        Require(copy.AppendSettings(records.data(), records.size()));
    Require(copy.Release());
    CFileSettings again;
    Require(again.Initiate(back.string()));
    std::vector<uint8_t> reread;
    Require(again.ReadSettings(reread) && reread == records);
    int againMajor = 0, againMinor = 0;
    again.GetVersionSettings(&againMajor, &againMinor);
    Require(againMajor == major && againMinor == minor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzDiskList, FuzzFileSettings};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
