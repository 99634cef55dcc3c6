#include "source/center/connect/RasDialer.h"

#include "platform/dialup/DialUp.h"

#include <utility>

CRasDialer::CRasDialer(std::filesystem::path phoneBook) : m_phoneBook(std::move(phoneBook)) {}

CRasDialer::~CRasDialer() = default;

std::string CRasDialer::GetEntryDeviceName() const {
    plat::dialup::Entry entry;
    if (plat::dialup::GetEntry(kEntryName, entry, m_phoneBook) != plat::dialup::kOk)
        return {};
    return entry.deviceName;
}
