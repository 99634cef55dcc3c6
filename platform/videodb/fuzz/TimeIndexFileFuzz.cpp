// One time-index file as the recorder writes it and a reader opens it beside the writer: the
// input is a script that picks the generation and the ring's size, appends records (their bytes
// from the input), damages the file (bytes overwritten, the file cut short), and then searches,
// removes, appends and refreshes on both sides. Whatever the file holds, the entries stay in time
// order, a search answers one of its three results with a record of the key it found, and no step
// reads or writes outside the file.
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFile.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;
using fuzz_support::Script;

constexpr const char* kFolder = "C:\\vdb\\INDEX";
constexpr const char* kFile = "C:\\vdb\\INDEX\\Time.inx";
const GUID kSite = {0x1234, 0x56, 0x78, {1, 2, 3, 4, 5, 6, 7, 8}};

void CheckOrder(const vdb::TimeIndexFile& file) {
    const auto& entries = file.Entries();
    for (size_t i = 1; i < entries.size(); ++i)
        Require(entries[i - 1].key < entries[i].key ||
                (entries[i - 1].key == entries[i].key && entries[i - 1].sequence < entries[i].sequence));
}

void Record(Script& script, uint32_t version, uint8_t* record) {
    const size_t size = vdb::TimeIndexFile::RecordSize(version);
    std::fill(record, record + vdb::TimeIndexFile::kMaxRecord, 0);
    script.Bytes(record, std::min<size_t>(size, 12));
}

void Damage(Script& script, const fs::path& local) {
    for (int steps = script.Byte() % 8; steps > 0; --steps) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(local, ec);
        if (ec)
            return;
        const uint32_t at = script.Word(3) % static_cast<uint32_t>(size + 1);
        if (script.Byte() & 1) {
            fs::resize_file(local, at, ec);
            continue;
        }
        std::fstream out(local, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(at);
        for (int i = 1 + script.Byte() % 16; i > 0; --i)
            out.put(static_cast<char>(script.Byte()));
    }
}

// A search answers a record whose key is the entry's, or says there is none, or that the file
// can no longer be read.
void Search(vdb::TimeIndexFile& file, uint32_t version, vdb::TimeKey key, int dir) {
    uint8_t out[vdb::TimeIndexFile::kMaxRecord] = {};
    const long rc = file.Search(key, dir, out);
    Require(rc == VDB_OK || rc == VDB_ERR_NONE || rc == VDB_ERR_INDEX_FILE);
    if (rc != VDB_OK)
        return;
    const vdb::TimeKey found = vdb::TimeIndexFile::RecordKey(version, out);
    const auto& entries = file.Entries();
    Require(std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.key == found; }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::FuzzFolder();
    Script script(data, size);
    const uint32_t version = script.Byte() & 1 ? vdb::kVersionGen1 : vdb::kVersionGen2;
    const long slot = static_cast<long>(vdb::TimeIndexFile::RecordSize(version) + 16);
    const long capacity = 1 + script.Byte() % 24;
    const fs::path local = vdb::LocalPath(kFile);
    std::error_code ec;
    fs::remove_all(vdb::LocalPath(kFolder), ec);
    fs::create_directories(vdb::LocalPath(kFolder), ec);
    if (vdb::TimeIndexFile::Create(kFile, version, script.Byte() % 4, 4096 + capacity * slot, &kSite, 0) !=
        VDB_OK)
        return 0;

    vdb::TimeIndexFile writer;
    Require(writer.Open(kFile, version) == VDB_OK);
    uint8_t record[vdb::TimeIndexFile::kMaxRecord];
    for (int n = script.Byte() % 48; n > 0; --n) {
        Record(script, version, record);
        writer.Append(record, false);
        CheckOrder(writer);
    }
    Require(writer.Entries().size() <= static_cast<size_t>(capacity));
    Damage(script, local);

    vdb::TimeIndexFile reader;
    if (reader.Open(kFile, version) != VDB_OK)
        return 0;
    CheckOrder(reader);
    while (script.More()) {
        const uint8_t step = script.Byte();
        const vdb::TimeKey key = static_cast<vdb::TimeKey>(script.Word(4)) * (step & 0x80 ? 1 : 100);
        vdb::TimeIndexFile& file = step & 0x40 ? writer : reader;
        switch (step % 8) {
        case 0:
        case 1:
            Search(file, version, key, step & 1);
            break;
        case 2:
            file.AnyIn(key, key + 6000);
            break;
        case 3:
            Record(script, version, record);
            file.Append(record, false);
            break;
        case 4:
            file.RemoveUpTo(key);
            break;
        case 5:
            file.RemoveAfter(key);
            break;
        case 6:
            file.RemoveBox(static_cast<int32_t>(key & 0xFF));
            break;
        default:
            Damage(script, local);
            file.Refresh();
            break;
        }
        CheckOrder(file);
        Require(file.Entries().size() <= static_cast<size_t>(capacity));
    }
    return 0;
}
