#include "platform/media/AvFormatLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace plat::media {
namespace {

template <typename Fn> bool Resolve(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(::dlsym(library, name));
    return fn != nullptr;
}

const AvFormatCalls* Load() {
    // The run-time name of the library the headers describe: only its own major version keeps
    // the structures these calls share with the mux.
    const std::string name = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static AvFormatCalls calls{};
    decltype(&::avformat_version) version = nullptr;
    const bool all = Resolve(library, "avformat_version", version) &&
                     Resolve(library, "avformat_alloc_output_context2", calls.allocOutputContext2) &&
                     Resolve(library, "avformat_new_stream", calls.newStream) &&
                     Resolve(library, "avformat_get_riff_video_tags", calls.riffVideoTags) &&
                     Resolve(library, "av_codec_get_id", calls.codecIdOfTag) &&
                     Resolve(library, "avio_open", calls.ioOpen) &&
                     Resolve(library, "avio_flush", calls.ioFlush) &&
                     Resolve(library, "avio_closep", calls.ioClose) &&
                     Resolve(library, "avformat_write_header", calls.writeHeader) &&
                     Resolve(library, "av_write_frame", calls.writeFrame) &&
                     Resolve(library, "av_write_trailer", calls.writeTrailer) &&
                     Resolve(library, "avformat_free_context", calls.freeContext);
    if (!all || AV_VERSION_MAJOR(version()) != LIBAVFORMAT_VERSION_MAJOR) {
        ::dlclose(library);
        return nullptr;
    }
    // The library stays for the rest of the process: contexts made through it may outlive any
    // one mux.
    return &calls;
}

} // namespace

const AvFormatCalls* AvFormat() {
    static std::once_flag once;
    static const AvFormatCalls* calls = nullptr;
    std::call_once(once, [] { calls = Load(); });
    return calls;
}

} // namespace plat::media
