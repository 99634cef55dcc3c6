/*
 * Gives the shell single-call reads and writes of settings text, keeping no key open and no status
 * between calls. Reads go through RegReadString, which turns a failure into an empty string, so
 * IsQtxEnterprise answers false for a missing value just as for a different one.
 */
#include "source/center/common/RegUtil.h"

#include "platform/strings/ResString.h"
#include "platform/tools/VTools.h"

#include <algorithm>

namespace {

constexpr size_t kReadBuffer = 255;
constexpr std::string_view kQtxValue = "QTX";
constexpr std::string_view kQtxEnterprise = "TRUE";
constexpr std::string_view kSettingsKey = "software\\zer4\\Settings";
constexpr std::string_view kPresetTouringTime = "PresetTouring Time";

} // namespace

std::string RegReadString(plat::Hive root, std::string_view keyPath, std::string_view valueName) {
    plat::RegValue value;
    // The limit counts stored bytes, so a terminated text may have 254 characters; a value of 256
    // bytes gives an empty string, not a shortened one.
    if (plat::Settings::QueryValue(root, keyPath, valueName, value) != plat::kRegOk ||
        value.data.size() > kReadBuffer)
        return {};
    // The text ends at its first zero, or with the value when another program stored it without one.
    const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

void RegWriteString(plat::Hive root, std::string_view keyPath, std::string_view valueName,
                    std::string_view text) {
    plat::Settings::SetString(root, keyPath, valueName, text);
}

bool IsQtxEnterprise() {
    return RegReadString(plat::Hive::ClassesRoot, LoadResString(IDS_QTX_CLSID_KEY), kQtxValue) ==
           kQtxEnterprise;
}

void SavePresetTouringTime(int32_t time) {
    CVTools::SetRegValue(plat::Hive::LocalMachine, kSettingsKey, kPresetTouringTime, std::to_string(time));
}

bool IsWindowsNT() {
    return true;
}
