// AVI export: one camera's CIF video (H.263, five pictures a second, a key frame every 3 s, a
// second of GSM sound every second) exported from a local store to AVI files with "Microsoft Video
// 1" by the backup thread in parts of five minutes, against libavcodec and libavformat doing the
// same transcode directly from memory (the baseline): the same stored pictures decoded, compressed
// with the same encoder on the same 30-a-second time line and written to an AVI with the sound.
// The two are taken in turn, round after round, so that a change of the machine's load weighs on
// both alike; the figure is the median of the rounds' ratios. The baseline prints its stages
// (decoding, conversion, compression and writing); the export runs on its own threads and is
// timed whole. The export runs at the backup thread's priority (the lowest thread priority, nice 10
// here), which the graph's streaming thread inherits; the direct transcode runs on a thread started
// at that same priority, so that on a busy machine both sides get the same share of a processor
// and the wall-clock ratio compares work, not scheduling. The processor time of every thread of
// the process is printed beside it. Five minutes of video by default (a run within three minutes),
// an hour with --long.
// Prints the export's time against the direct transcode's (goal: at most 1.2 times).
#include "bench/BenchSupport.h"
#include "libs/engine/BackupData.h"
#include "libs/engine/tests/AviExportSupport.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "platform/base/DriveMap.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VThread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kPerSecond = 5;
constexpr int kGop = 15;
constexpr int kSoundEvery = kPerSecond;
constexpr size_t kSoundBytes = 1625;
constexpr long kBoxData = 64l << 20;
constexpr long kBoxIndex = 4096 + 80 * 24000;
const CVTime g_base(2024, 7, 1, 9, 0, 0, 0);
int g_seconds = 300; // seconds of video exported

std::unique_ptr<bench::Scratch> g_scratch;
std::unique_ptr<recovery_test::StoreBuilder> g_store;
std::vector<std::vector<uint8_t>> g_gop;
std::vector<int> g_types;
const std::vector<uint8_t> g_sound(kSoundBytes, 0x2A);

CVTime TimeOf(int index) {
    return g_base + static_cast<int64_t>(index) * (100 / kPerSecond);
}

void Prepare() {
    g_scratch = std::make_unique<bench::Scratch>("avi-export-bench");
    setenv("DIZUDE_HOME", g_scratch->Path().c_str(), 1);
    for (char d : {'C', 'E', 'F'})
        std::filesystem::create_directories(plat::DriveFolder(d));
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(kGop);
    if (!encoder.Init(kWidth, kHeight, 80, 1))
        std::abort();
    for (int i = 0; i < kGop; ++i) {
        const auto picture = bench::Picture(kWidth, kHeight, i);
        if (!encoder.Encode(picture.data(), i == 0 ? 1 : 2))
            std::abort();
        g_gop.emplace_back(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
        g_types.push_back(encoder.GetFrameType());
    }
    g_store = std::make_unique<recovery_test::StoreBuilder>("C:\\vdb\\AVI", 8, kBoxIndex, kBoxData);
    CSIBoxFrameID lastKey;
    for (int i = 0; i < g_seconds * kPerSecond; ++i) {
        const auto& bytes = g_gop[i % kGop];
        const bool sound = i % kSoundEvery == 0;
        CSIBoxIndex h;
        const CVTime t = TimeOf(i);
        h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()), 0);
        h.byFrameType = static_cast<uint8_t>(g_types[i % kGop]);
        if (h.byFrameType == 1)
            lastKey = h.FrameID;
        h.IFrameID = lastKey;
        h.byCodecType = 151;
        h.byAudioFormat = sound ? 1 : 0;
        h.dwFlags = sound ? VF_FLAG_AUDIO : 0;
        h.dwDataLen = static_cast<uint32_t>(8 + bytes.size() + (sound ? kSoundBytes : 0));
        CVFrame2 f;
        f.Create(&h, nullptr, bytes.data(), static_cast<long>(bytes.size()), sound ? g_sound.data() : nullptr,
                 sound ? static_cast<long>(kSoundBytes) : 0);
        if (!g_store->Put(&f))
            std::abort();
    }
    g_store->Finish();
    if (!g_store->ok)
        std::abort();
}

void EngineExport() {
    std::filesystem::remove_all(plat::ToLocalPath("E:\\vdb"));
    CVIFManager site;
    // The end of a backup is the monitor's idle message.
    avi_export_support::IdleWindow window;
    avi_export_support::ExportThread thread(
        [](long state) { std::fprintf(stderr, "backup state %ld\n", state); });
    thread.SetMonitorHandle(&window);
    thread.Init(&window, nullptr, g_store->List(), g_store->Index(), "C:\\vdb\\AVI", &recovery_test::kSite,
                1001, &site, 1);
    BACKUP_SCHEDULE3 s{};
    std::strcpy(s.szTitle, "bench");
    const CVTime end = g_base + static_cast<int64_t>(g_seconds) * 100;
    s.lStartDay = g_base.GetTotalDay();
    s.lStartCsec = g_base.GetCSecPDay();
    s.lEndDay = end.GetTotalDay();
    s.lEndCsec = end.GetCSecPDay();
    s.guidSite = recovery_test::kSite;
    s.lDataKind = 1001;
    std::strcpy(s.Media[0].szName, "Disk");
    std::strcpy(s.Media[0].szDrive, "E:");
    s.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    tagBACKUP_AVI_OPTIONS avi{};
    avi.dwAviFlag = 1;
    avi.dwCameraMask = 1;
    avi.dwFccHandler = 0x4356534D;
    std::strcpy(avi.szCompressor, "Microsoft Video 1");
    avi.lSplitMinutes = 5;
    SetAviOptions(s, avi);
    thread.StartBackup(&s, nullptr);
    while (!window.WaitIdle(std::chrono::minutes(1))) {
    }
    // A part the export gave up on (no room, a failed write, a stream that stalled) is deleted:
    // a pass that did not leave one file for every five minutes is not timed as an export.
    size_t files = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(plat::ToLocalPath("E:\\vdb"), ec))
        files += e.path().extension() == ".avi" && e.file_size(ec) > 0;
    const size_t parts = static_cast<size_t>(g_seconds / 300);
    if (files != parts) {
        std::fprintf(stderr, "the export left %zu files of %zu parts\n", files, parts);
        std::abort();
    }
}

// The same transcode through the libraries alone.
void DirectTranscode(bench::Pass& pass) {
    const auto file = g_scratch->Path() / "direct.avi";
    const AVCodec* decoderCodec = avcodec_find_decoder(AV_CODEC_ID_H263);
    AVCodecContext* decoder = avcodec_alloc_context3(decoderCodec);
    decoder->thread_count = 1;
    avcodec_open2(decoder, decoderCodec, nullptr);
    const AVCodec* encoderCodec = avcodec_find_encoder_by_name("msvideo1");
    AVCodecContext* encoder = avcodec_alloc_context3(encoderCodec);
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->time_base = AVRational{1, 30};
    encoder->framerate = AVRational{30, 1};
    encoder->pix_fmt = encoderCodec->pix_fmts[0];
    encoder->thread_count = 1;
    if (avcodec_open2(encoder, encoderCodec, nullptr) < 0)
        std::abort();
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "avi", nullptr);
    AVStream* video = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(video->codecpar, encoder);
    video->time_base = AVRational{1, 30};
    AVStream* audio = avformat_new_stream(out, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_GSM_MS;
    audio->codecpar->sample_rate = 8000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->codecpar->block_align = 65;
    audio->codecpar->frame_size = 320;
    audio->codecpar->bit_rate = 13000;
    audio->time_base = AVRational{1, 8000};
    if (avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(out, nullptr) < 0)
        std::abort();
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, encoder->pix_fmt,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* decoded = av_frame_alloc();
    AVFrame* converted = av_frame_alloc();
    AVPacket* in = av_packet_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<uint8_t> padded;
    int64_t audioPts = 0;
    const auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            packet->stream_index = video->index;
            av_packet_rescale_ts(packet, AVRational{1, 30}, video->time_base);
            av_write_frame(out, packet);
        }
    };
    for (int i = 0; i < g_seconds * kPerSecond; ++i) {
        const auto& bytes = g_gop[i % kGop];
        padded.assign(bytes.begin(), bytes.end());
        padded.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        in->data = padded.data();
        in->size = static_cast<int>(bytes.size());
        {
            auto t = pass.Time("decode");
            avcodec_send_packet(decoder, in);
            if (avcodec_receive_frame(decoder, decoded) != 0)
                continue;
        }
        {
            auto t = pass.Time("convert to the encoder's form");
            converted->format = encoder->pix_fmt;
            converted->width = kWidth;
            converted->height = kHeight;
            av_frame_get_buffer(converted, 0);
            sws_scale(sws, decoded->data, decoded->linesize, 0, kHeight, converted->data,
                      converted->linesize);
        }
        converted->pts = static_cast<int64_t>(i) * 30 / kPerSecond;
        {
            auto t = pass.Time("compress and write");
            avcodec_send_frame(encoder, converted);
            av_frame_unref(converted);
            av_frame_unref(decoded);
            drain();
        }
        if (i % kSoundEvery == 0) {
            av_new_packet(packet, static_cast<int>(kSoundBytes));
            std::memcpy(packet->data, g_sound.data(), kSoundBytes);
            packet->pts = packet->dts = audioPts;
            packet->duration = 8000;
            audioPts += 8000;
            packet->stream_index = audio->index;
            av_write_frame(out, packet);
            av_packet_unref(packet);
        }
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_write_trailer(out);
    avio_closep(&out->pb);
    avformat_free_context(out);
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_packet_free(&in);
    av_frame_free(&converted);
    av_frame_free(&decoded);
    avcodec_free_context(&encoder);
    avcodec_free_context(&decoder);
}

// Runs a job on a thread of the backup thread's priority and waits for its end.
class LowestPriorityRun : public CVThread {
public:
    explicit LowestPriorityRun(std::function<void()> job) : m_job(std::move(job)) {}
    ~LowestPriorityRun() override { ThreadWait(plat::kInfinite); }
    void Run() {
        if (!CreateVThread(kPriorityLowest))
            std::abort();
        ThreadWait(plat::kInfinite);
    }
    unsigned ThreadProc(void*) override {
        m_job();
        return 0;
    }

private:
    std::function<void()> m_job;
};

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    bench::Initialize(&argc, argv);
    g_seconds = bench::Pick(300, 3600);
    Prepare();
    bench::Comparison comparison("AVI export of " + std::to_string(g_seconds / 60) +
                                     " minutes of one CIF camera (" + std::to_string(kPerSecond) +
                                     " pictures a second, Microsoft Video 1)",
                                 g_seconds * kPerSecond, "picture");
    // The processor time of each pass as well (every thread of the process): on a loaded machine
    // it tells the work done apart from the time spent waiting for a processor.
    std::vector<double> directCpu, engineCpu;
    comparison.Side("direct transcode (libavcodec, libavformat)", [&](bench::Pass& pass) {
        const double cpu = bench::ProcessCpuSeconds();
        LowestPriorityRun([&] { DirectTranscode(pass); }).Run();
        directCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    });
    comparison.Side("engine export (backup thread)", [&](bench::Pass&) {
        const double cpu = bench::ProcessCpuSeconds();
        EngineExport();
        engineCpu.push_back(bench::ProcessCpuSeconds() - cpu);
    });
    comparison.Run(bench::Pick(5, 9), bench::Pick(100.0, 3000.0));
    comparison.Print();
    const double cpuBase = bench::Median(directCpu);
    std::printf("\nprocessor time (all threads): engine export %.3f s, direct transcode %.3f s, x%.3f\n",
                bench::Median(engineCpu), cpuBase, cpuBase > 0 ? bench::Median(engineCpu) / cpuBase : 0.0);
    std::printf("export against the direct transcode: x%.3f (median of the rounds; goal: at most 1.2)\n",
                comparison.Ratio("engine export (backup thread)"));
    g_store.reset();
    g_scratch.reset();
    benchmark::Shutdown();
    return 0;
}
