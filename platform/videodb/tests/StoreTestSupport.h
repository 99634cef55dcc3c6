// Frames and files for the engine tests: second-generation frames with a known camera, time,
// type and payload, byte-level file helpers, and a station root whose drive C: is a fresh folder.
#pragma once

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "testing/TempStation.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace vdb_test {

struct FrameSpec {
    CVTime time;
    int camera = 0;
    int type = 1; // 1 key, 3 dependent
    uint32_t payload = 100;
    CVTime key{}; // a dependent frame's key frame (its camera's), when given
};

// The frame's video bytes depend on its time and camera, so a frame read back can be told apart.
inline std::unique_ptr<CVFrame2> MakeFrame(const FrameSpec& s) {
    std::vector<BYTE> video(s.payload);
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<BYTE>(i * 7 + s.camera * 13 + s.time.GetCSecPDay());
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(s.time.GetTotalDay()), static_cast<uint32_t>(s.time.GetCSecPDay()),
                  static_cast<uint8_t>(s.camera));
    h.byFrameType = static_cast<uint8_t>(s.type);
    if (s.key.GetTotalDay() != 0)
        h.IFrameID.Set(static_cast<uint32_t>(s.key.GetTotalDay()), static_cast<uint32_t>(s.key.GetCSecPDay()),
                       static_cast<uint8_t>(s.camera));
    h.byCodecType = 151;
    h.dwDataLen = 8 + s.payload;
    auto frame = std::make_unique<CVFrame2>();
    frame->Create(&h, nullptr, video.data(), static_cast<long>(video.size()), nullptr, 0);
    return frame;
}

inline CVTime TimeOf(const CVFrame2& frame) {
    return frame.GetIndex()->GetFrameTime();
}
inline int CameraOf(const CVFrame2& frame) {
    return frame.GetIndex()->FrameID.GetCamera();
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The names of the files opened in a folder, as the system reports each opening.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& folder) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, folder.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool Ok() const { return m_fd >= 0 && m_watch >= 0; }

    // The files opened since the last call. The reports of a thread's own openings are queued
    // before the call that opened returns, so none is missed.
    std::set<std::string> Take() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0)
                    names.insert(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

// A station whose drive C: exists, with a store folder "C:\vdb\SITE".
class Station {
public:
    Station() { CVUtil::MakeDirectory(Folder().c_str()); }
    static std::string Folder() { return "C:\\vdb\\SITE"; }
    static std::string Box(int n) {
        char name[16];
        std::snprintf(name, sizeof(name), "%08d", n);
        return Folder() + "\\" + name;
    }
    static std::filesystem::path Local(const std::string& windowsPath) { return vdb::LocalPath(windowsPath); }

private:
    testing_support::TempStation m_root;
};

} // namespace vdb_test
