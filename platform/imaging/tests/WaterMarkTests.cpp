#include "platform/imaging/WaterMark.h"

#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void SetKey(const std::string& key) {
    ASSERT_EQ(plat::Settings::SetValue(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName,
                                       plat::kRegBinary, key.data(), key.size()),
              plat::kRegOk);
}

std::vector<BYTE> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

// The mark is the first 16 bytes of HMAC-SHA-256 under the station's key (RFC 4231, case 2).
TEST(WaterMark, IsTheKeyedHashOfTheBytes) {
    testing_support::TempStation station;
    SetKey("Jefe");
    auto data = Bytes("what do ya want for nothing?");
    CWaterMark mark;
    BYTE out[16] = {};
    ASSERT_TRUE(mark.MkWaterMark_Image(data.data(), static_cast<long>(data.size()), out));
    const BYTE expected[16] = {0x5b, 0xdc, 0xc1, 0x46, 0xbf, 0x60, 0x75, 0x4e,
                               0x6a, 0x04, 0x24, 0x26, 0x08, 0x95, 0x75, 0xc7};
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    EXPECT_EQ(std::memcmp(mark.GetMarkData(), expected, 16), 0);
    EXPECT_EQ(data, Bytes("what do ya want for nothing?")); // the bytes are left as they were
}

TEST(WaterMark, ACheckFindsAnyChangedByte) {
    testing_support::TempStation station;
    std::vector<BYTE> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 31);
    CWaterMark mark;
    ASSERT_TRUE(mark.MkWaterMark_Image(data.data(), static_cast<long>(data.size()), nullptr));
    BYTE stamp[16];
    std::memcpy(stamp, mark.GetMarkData(), 16);
    CWaterMark checker;
    EXPECT_TRUE(checker.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()), stamp));
    for (size_t at : {size_t{0}, size_t{500}, data.size() - 1}) {
        data[at] ^= 1;
        EXPECT_FALSE(checker.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()), stamp)) << at;
        data[at] ^= 1;
    }
    EXPECT_FALSE(checker.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()) - 1, stamp));
    stamp[15] ^= 0x80;
    EXPECT_FALSE(checker.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()), stamp));
}

// Without a key the first mark makes one and keeps it in the settings store, so later objects
// and other programs of the station check with it; another station's key does not fit.
TEST(WaterMark, AMissingKeyIsMadeOnceAndKept) {
    testing_support::TempStation station;
    auto data = Bytes("frame bytes");
    BYTE first[16];
    {
        CWaterMark mark;
        ASSERT_TRUE(mark.MkWaterMark_Image(data.data(), static_cast<long>(data.size()), first));
    }
    plat::RegValue stored;
    ASSERT_EQ(plat::Settings::QueryValue(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName,
                                         stored),
              plat::kRegOk);
    EXPECT_EQ(stored.type, plat::kRegBinary);
    EXPECT_EQ(stored.data.size(), 32u);
    CWaterMark again;
    EXPECT_TRUE(again.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()), first));

    testing_support::TempStation other;
    CWaterMark elsewhere;
    EXPECT_FALSE(elsewhere.ChkWaterMark_Image(data.data(), static_cast<long>(data.size()), first));
}

TEST(WaterMark, RefusesNoDataAndAnUnusableKey) {
    testing_support::TempStation station;
    CWaterMark mark;
    BYTE out[16];
    EXPECT_FALSE(mark.MkWaterMark_Image(nullptr, 10, out));
    BYTE one = 1;
    EXPECT_FALSE(mark.MkWaterMark_Image(&one, 0, out));

    // An empty key is the operator's to mend; it is not replaced by a made one.
    ASSERT_EQ(
        plat::Settings::SetString(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName, ""),
        plat::kRegOk);
    CWaterMark broken;
    EXPECT_FALSE(broken.MkWaterMark_Image(&one, 1, out));
    EXPECT_EQ(
        plat::Settings::GetString(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName, "x"),
        "");
}
