#include "libs/filetransfer/lanmere/TransferClientInfo.h"

#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <cstring>
#include <fstream>

namespace lanmere {

std::filesystem::path TransferClientInfoPath() {
    return plat::ResolveBelow(plat::StationRoot(), "ConfigVFT\\CfgClientInfo.cfv");
}

bool ReadTransferClientInfo(tagCFG_CLIENT_INFO& info) {
    std::memset(&info, 0, sizeof info);
    std::ifstream in(TransferClientInfoPath(), std::ios::binary);
    tagCFG_CLIENT_INFO read{};
    if (!in.read(reinterpret_cast<char*>(&read), sizeof read) ||
        in.peek() != std::ifstream::traits_type::eof())
        return false;
    info = read;
    return true;
}

std::string TransferClientPassword(const tagCFG_CLIENT_INFO& info) {
    return std::string(info.szPassword, strnlen(info.szPassword, sizeof info.szPassword));
}

} // namespace lanmere
