// A second-generation store made the way a recorder makes one, for the recovery and estimate
// tests and the seek benchmark: boxes made beforehand with negative numbers, each taken in turn
// as the box being written, one time-index record a minute. Also H.263 frames of moving test
// pictures for a camera, so a dependent frame decodes only after its key frame.
#pragma once

#include "platform/codec/EngineEncoderH263.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/VDBList.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxListFile.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/BoxManagerBase2.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VDBLoader.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace recovery_test {

inline const GUID kSite{0x5EED0009, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class StoreBuilder {
public:
    // folder in its Windows form ("C:\vdb\SITE") on a drive of the station root. The time-index
    // files take timeIndexSize bytes (the other three otherIndexSize): a recorder's sizes unless a
    // caller that makes many small stores asks for less.
    StoreBuilder(std::string folder, int boxes, long indexSize, long dataSize, long timeIndexSize = 0x100000,
                 long otherIndexSize = 0x10000)
        : m_folder(std::move(folder)), m_indexSize(indexSize), m_dataSize(dataSize) {
        CVUtil::MakeDirectory(m_folder.c_str());
        CVDBList list;
        list.Create(static_cast<uint32_t>(boxes));
        for (int n = 1; n <= boxes; ++n) {
            ok &= CBoxManagerBase2::CreateBox(BoxPath(n).c_str(), &kSite, -n, indexSize, dataSize, nullptr,
                                              nullptr) == 0;
            tagBOX_INFORMATION e{};
            std::strncpy(e.szFolder, m_folder.c_str(), sizeof(e.szFolder) - 1);
            std::snprintf(e.szBoxName, sizeof(e.szBoxName), "%08d", n);
            e.lBoxOrder = -(boxes + 1 - n);
            list.Add(&e);
        }
        ok &= CIndexManager2::Create(m_folder.c_str(), &kSite, 1, timeIndexSize, otherIndexSize, -1) == 0;
        ok &= CVDBLoader::SaveFile((m_folder + "\\Box.lst").c_str(), &list) == 0;
        list_ = std::make_unique<CConstitutionData2>();
        index_ = std::make_unique<CTotalIndexManager2>(nullptr);
        ok &= list_->Open(&kSite, "", "", m_folder.c_str(), index_.get(), 1, nullptr, 0, 0) == 0;
        for (long kind = 0; kind < 4; ++kind)
            ok &=
                index_->AddIndexFile((m_folder + "\\" + CIndexManager2::kFileNames[kind]).c_str(), kind) == 0;
        writer_ = std::make_unique<CBoxManagerWriter2>();
        NextBox();
    }
    ~StoreBuilder() {
        if (writer_)
            writer_->CloseBox();
    }

    std::string BoxPath(int n) const {
        char name[16];
        std::snprintf(name, sizeof(name), "%08d", n);
        return m_folder + "\\" + name;
    }

    // Writes a frame, taking the next box when this one is full.
    bool Put(CVFrame2* frame) {
        if (writer_->IsDataFull(frame->GetIndex()->dwDataLen) || writer_->IsIndexFull())
            NextBox();
        if (writer_->Write(frame) != 0)
            return false;
        CVTime minute = frame->GetIndex()->GetFrameTime();
        CVTime::ClearSecond(minute);
        if (minute != m_lastMinute) {
            m_lastMinute = minute;
            tagIDENTIFY id{};
            writer_->GetBoxID(&id);
            CSITimeIndex r;
            r.dwBoxID = static_cast<uint32_t>(id.lBoxID);
            r.FrameID = frame->GetIndex()->FrameID;
            return index_->AddIndex("C:\\", &r, 0) == 0;
        }
        return true;
    }
    // Ends writing; the store stays readable through List and Index.
    void Finish() {
        writer_->CloseBox();
        writer_.reset();
    }

    CConstitutionData2* List() { return list_.get(); }
    CTotalIndexManager2* Index() { return index_.get(); }
    const std::string& Folder() const { return m_folder; }

    bool ok = true;

private:
    void NextBox() {
        writer_->CloseBox();
        long total = 0, pos = 0;
        list_->GetTotalWritedBoxCount(&total);
        list_->GetFirstItemPos(&pos);
        tagBOX_INFORMATION e;
        if (list_->GetPositionItem(pos, &e) != 0) {
            ok = false;
            return;
        }
        const long n = total + 1;
        CSIhBoxFileIndex ih;
        CSIhBoxFileFrame fh;
        CBoxManagerLocalWriteReader2 old;
        const std::string path = vdb::BoxPathOf(e);
        ok &= old.LoadBox(path.c_str(), 2, nullptr) == 0;
        old.GetFileHeader(&ih, &fh);
        old.CloseBox();
        ih.dwHead[2] = static_cast<uint32_t>(n);
        ih.dwHead[3] = 0;
        fh.dwWords[2] = static_cast<uint32_t>(n);
        ok &= writer_->LoadBox(path.c_str(), m_indexSize, m_dataSize, 1, &ih, &fh, nullptr) == 0;
        list_->SetTotalWritedBoxCount(n);
        e.lBoxOrder = static_cast<int32_t>(n);
        list_->SetItem(pos, &e);
    }

    std::string m_folder;
    long m_indexSize;
    long m_dataSize;
    std::unique_ptr<CConstitutionData2> list_;
    std::unique_ptr<CTotalIndexManager2> index_;
    std::unique_ptr<CBoxManagerWriter2> writer_;
    CVTime m_lastMinute;
};

// A stored frame of camera at time t around an encoded picture of the given frame type (1: key)
// and codec, with sound when given; lastKey follows the key frames, which the later ones name.
inline std::unique_ptr<CVFrame2> MakeStoredFrame(int camera, const CVTime& t, int frameType, int codec,
                                                 const BYTE* video, long videoLength,
                                                 const std::vector<uint8_t>* sound, CSIBoxFrameID& lastKey) {
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                  static_cast<uint8_t>(camera));
    h.byFrameType = static_cast<uint8_t>(frameType);
    if (h.byFrameType == 1)
        lastKey = h.FrameID;
    h.IFrameID = lastKey;
    h.byCodecType = static_cast<uint8_t>(codec);
    const long audio = sound ? static_cast<long>(sound->size()) : 0;
    if (audio > 0) {
        h.dwFlags |= VF_FLAG_AUDIO;
        h.byAudioFormat = 2;
    }
    h.dwDataLen = static_cast<uint32_t>(8 + videoLength + audio);
    auto f = std::make_unique<CVFrame2>();
    f->Create(&h, nullptr, video, videoLength, audio ? sound->data() : nullptr, audio);
    return f;
}

// H.263 frames of one camera: a moving bar on a grey field, a key frame every keyInterval.
class CameraStream {
public:
    CameraStream(int camera, int width, int height, int keyInterval)
        : m_camera(camera), m_width(width), m_height(height),
          m_picture(static_cast<size_t>(width) * height * 2) {
        m_encoder.Init(width, height, 60, plat::codec::kInputYuy2);
        m_encoder.SetKeyFrameInterval(keyInterval);
        m_keyInterval = keyInterval;
    }

    // The next picture of the stream as a stored frame at time t (the caller owns it).
    std::unique_ptr<CVFrame2> Next(const CVTime& t, const std::vector<uint8_t>* sound = nullptr) {
        Draw(m_count);
        const bool key = m_count % m_keyInterval == 0;
        m_encoder.Encode(m_picture.data(), key ? plat::codec::kEncodeKey : plat::codec::kEncodeChoice);
        auto f = MakeStoredFrame(m_camera, t, m_encoder.GetFrameType(), 151, m_encoder.GetData(),
                                 m_encoder.GetDataLength(), sound, m_lastKey);
        ++m_count;
        return f;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    void Draw(int n) {
        for (int y = 0; y < m_height; ++y) {
            uint8_t* row = m_picture.data() + static_cast<size_t>(y) * m_width * 2;
            for (int x = 0; x < m_width; ++x) {
                const bool bar = ((x + n * 4 + m_camera * 16) / 16) % 4 == 0;
                row[x * 2] = static_cast<uint8_t>(bar ? 200 : 60 + (y + m_camera * 8) % 64);
                row[x * 2 + 1] = static_cast<uint8_t>(x % 2 ? 128 + m_camera : 128 - m_camera);
            }
        }
    }

    int m_camera;
    int m_width;
    int m_height;
    int m_keyInterval = 10;
    int m_count = 0;
    std::vector<uint8_t> m_picture;
    CEngineEncoderH263 m_encoder;
    CSIBoxFrameID m_lastKey;
};

} // namespace recovery_test
