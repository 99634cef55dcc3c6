#include "libs/statuslink/LinkProtocol.h"

#include <array>

namespace osprane {
namespace {

struct CommandBody {
    uint8_t command;
    uint32_t bodyRead; // bytes the receiver reads
};

// The bodies that receivers read. Request bodies that are sent but never read (the camera and
// control requests' int32) need nothing.
constexpr std::array kBodies{
    CommandBody{REQ_MEMO_WRITE, sizeof(MEMO)},
    CommandBody{REQ_MEMO_DELETE, 4},
    CommandBody{REQ_SYSLOG, sizeof(SEARCH_TIME_NET)},
    CommandBody{REQ_SYSLOG_DELETE, 4},
    CommandBody{ANS_CAMERA_STATUS, kStateArrayBytes},
    CommandBody{ANS_CONTROL_STATUS, kStateArrayBytes},
    CommandBody{ANS_SENSOR_STATUS, kStateArrayBytes},
    CommandBody{ANS_RECORD_STATUS, sizeof(REC_STATUS)},
    CommandBody{ANS_MEMO, sizeof(MEMO)},
    CommandBody{ANS_MEMO_DELETED, 4},
    CommandBody{ANS_SYSLOG, sizeof(SYSTEM_LOG)},
    CommandBody{ANS_SYSLOG_DELETED, 4},
    CommandBody{ANS_SYSLOG_NOT_DELETED, 4},
};

} // namespace

uint32_t RequiredBodyLength(uint8_t command) {
    for (const auto& entry : kBodies)
        if (entry.command == command)
            return entry.bodyRead;
    return 0;
}

} // namespace osprane
