// The box steps of the store writer: opening the first box, changing to the next one of a ring,
// making boxes of a growing store and removing the oldest ones, clearing what a reused box held
// from the index, repairing a box whose writing was cut short, and setting aside a box whose
// headers are all lost.
#include "libs/engine/DiskSpace.h"
#include "libs/engine/VThreadWriteManager2.h"
#include "libs/engine/WriteCodes.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileFrame.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/videodb/BoxListFile.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFile.h"
#include "platform/videodb/VdbFormat.h"

#include "platform/base/Notice.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kReusedVersion = 512; // header version a reused box is raised to
constexpr int kRecoveryPasses = 2;
constexpr int kNameTries = 1000;

// The drive number of a path ("c:\..." is 2); every drive for a path without a letter.
uint32_t DriveNumberOf(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(path[0])) - 'a');
    return VDB_DRIVE_ALL;
}

std::string BoxName(long number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%08ld", number);
    return name;
}

// The two files of a box, by the extensions the box engine gives them.
constexpr const char* kBoxFileExtensions[] = {".bix", ".box"};
constexpr const char* kAsideSuffix = ".damaged";

// Moves both files of the box (path without extension) to names beside them that no box takes,
// "<file>.damaged" (numbered when taken), and answers the suffix they took; empty, with every file
// back at its own name, when they could not be moved.
std::string MoveBoxAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1; n < kNameTries; ++n) {
        const std::string suffix = kAsideSuffix + (n > 1 ? std::to_string(n) : std::string());
        bool taken = false;
        for (const char* extension : kBoxFileExtensions)
            taken = taken || fs::exists(vdb::LocalPath(path + extension + suffix), ec);
        if (taken)
            continue;
        size_t moved = 0;
        for (const char* extension : kBoxFileExtensions) {
            fs::rename(vdb::LocalPath(path + extension), vdb::LocalPath(path + extension + suffix), ec);
            if (ec)
                break;
            ++moved;
        }
        if (moved == std::size(kBoxFileExtensions))
            return suffix;
        for (size_t i = 0; i < moved; ++i)
            fs::rename(vdb::LocalPath(path + kBoxFileExtensions[i] + suffix),
                       vdb::LocalPath(path + kBoxFileExtensions[i]), ec);
        return {};
    }
    return {};
}

// Puts the files moved aside with suffix back at their own names, over whatever stands there.
void MoveBoxBack(const std::string& path, const std::string& suffix) {
    std::error_code ec;
    for (const char* extension : kBoxFileExtensions)
        std::filesystem::rename(vdb::LocalPath(path + extension + suffix), vdb::LocalPath(path + extension),
                                ec);
}

} // namespace

long CVThreadWriteManager2::_CreateIndexFiles(const char* folder) {
    if (!folder || !*folder || !m_pIndex)
        return WR_ERR_BAD_ARGUMENT;
    if (m_pRegisteredIndex == m_pIndex && m_strRegisteredFolder == folder)
        return WR_OK;
    // The lookup ignores case, so a store made as "time.inx" is found as "Time.inx".
    const std::string timeFile = vdb::JoinPath(folder, CIndexManager2::kFileNames[TI_KIND_TIME]);
    if (!CVUtil::IsFile(timeFile.c_str())) {
        GUID site{};
        m_pBoxList->GetSUID(&site);
        CVUtil::MakeDirectory(folder);
        CIndexManager2::Create(folder, &site, 1, 0x200000, 0x100000, -1);
    }
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        m_pIndex->AddIndexFile(vdb::JoinPath(folder, CIndexManager2::kFileNames[kind]).c_str(), kind);
    m_pRegisteredIndex = m_pIndex;
    m_strRegisteredFolder = folder;
    return WR_OK;
}

void CVThreadWriteManager2::_Recovery() {
    for (int pass = 0; pass < kRecoveryPasses; ++pass) {
        long last = 0;
        tagBOX_INFORMATION entry{};
        if (m_pBoxList->GetLastItemPos(&last) != VDB_OK ||
            m_pBoxList->GetPositionItem(last, &entry) != VDB_OK)
            return;
        const std::string path = vdb::BoxPathOf(entry);
        CBoxManagerWriter2 box;
        const long loaded = box.LoadBox(path.c_str(), m_nBoxIndexSize, m_nBoxDataSize, vdb::kLoadContinue,
                                        nullptr, nullptr, m_pSite);
        if (loaded == VDB_ERR_BOX_HEADER && entry.lBoxOrder > 0 && m_pIndex) {
            // No header of either file tells what the box holds any more, so no reader finds a
            // frame in it: no record may send a search for one of its minutes into it. A growing
            // store goes on in a new box after it; a ring sets it aside when it opens it.
            tagIDENTIFY lost{entry.lBoxOrder};
            m_pIndex->RemoveIndex(static_cast<long>(DriveNumberOf(path)), &lost, 1);
        }
        if (loaded != VDB_OK)
            return;
        tagIDENTIFY id{-1};
        if (box.GetBoxID(&id) != VDB_OK || id.lBoxID < 0)
            return;
        CVTime lastFrame;
        if (box.Recovery(&lastFrame) == 0)
            return; // closed cleanly
        const long drive = static_cast<long>(DriveNumberOf(path));
        if (lastFrame.GetTotalDay() != 0) {
            // Records of frames the box lost go.
            if (m_pIndex)
                m_pIndex->RemoveIndex(drive, lastFrame, 1);
            return;
        }
        // Nothing usable: the box becomes an empty one, first in line for reuse.
        long first = 0;
        tagBOX_INFORMATION firstEntry{};
        m_pBoxList->GetFirstItemPos(&first);
        m_pBoxList->GetPositionItem(first, &firstEntry);
        const long emptyId = firstEntry.lBoxOrder < 0 ? firstEntry.lBoxOrder - 1 : -1;
        m_pBoxList->ChangeBoxID(id.lBoxID, emptyId);
        box.SetEmptyBox(emptyId);
        if (m_pIndex)
            m_pIndex->RemoveIndex(drive, &id, 1);
    }
}

long CVThreadWriteManager2::_OpenBox() {
    if (m_nOptions & VDB_OPTION_GROWING)
        return _OpenBoxByCreate(); // every start of a growing store begins a new box
    long written = 0;
    long rc = m_pBoxList->GetTotalWritedBoxCount(&written);
    if (rc != VDB_OK)
        return rc;
    tagBOX_INFORMATION entry{};
    long position = 0;
    if (written > 0 && m_pBoxList->Find(written, &entry, &position) == VDB_OK) {
        const std::string path = vdb::BoxPathOf(entry);
        rc = m_pCurrent->LoadBox(path.c_str(), m_nBoxIndexSize, m_nBoxDataSize, vdb::kLoadContinue, nullptr,
                                 nullptr, m_pSite);
        if (rc == VDB_ERR_BOX_HEADER)
            return _ReplaceDamagedBox(entry, position);
        if (rc != VDB_OK)
            return rc;
        m_strDrive = CVUtil::GetPathDrive(path.c_str());
        return VDB_OK;
    }
    return _OpenBoxByOpen();
}

long CVThreadWriteManager2::_ReplaceDamagedBox(const tagBOX_INFORMATION& listed, long position) {
    // Neither file of the box being written tells what it holds: no reader can read it and no
    // writer can go on in it. Its files are set aside, kept as they are for whoever repairs them,
    // and a fresh box takes its place under the next number, so recording goes on and no other box
    // is touched. Only when the drive has no room for the fresh box beside the old files is the
    // box made anew over them.
    tagBOX_INFORMATION entry = listed;
    const std::string path = vdb::BoxPathOf(entry);
    const int32_t damaged = entry.lBoxOrder;
    const long number = static_cast<long>(damaged) + 1;
    GUID site{};
    m_pBoxList->GetSUID(&site);
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    std::string suffix = MoveBoxAside(path);
    long rc = CBoxManagerBase2::CreateBox(path.c_str(), &site, number, m_nBoxIndexSize, m_nBoxDataSize,
                                          &index, &frame);
    if (rc != VDB_OK && !suffix.empty()) {
        MoveBoxBack(path, suffix);
        suffix.clear();
        rc = CBoxManagerBase2::CreateBox(path.c_str(), &site, number, m_nBoxIndexSize, m_nBoxDataSize, &index,
                                         &frame);
    }
    if (rc != VDB_OK)
        return rc;
    // No record may send a search into the box's new video for a minute of its lost one.
    if (m_pIndex) {
        tagIDENTIFY lost{damaged};
        m_pIndex->RemoveIndex(static_cast<long>(DriveNumberOf(path)), &lost, 1);
    }
    entry.lBoxOrder = static_cast<int32_t>(number);
    if ((rc = m_pBoxList->SetItem(position, &entry)) != VDB_OK ||
        (rc = m_pBoxList->SetTotalWritedBoxCount(number)) != VDB_OK)
        return rc;
    rc = m_pCurrent->LoadBox(path.c_str(), m_nBoxIndexSize, m_nBoxDataSize, vdb::kLoadNew, &index, &frame,
                             m_pSite);
    if (rc != VDB_OK)
        return rc;
    m_strDrive = CVUtil::GetPathDrive(path.c_str());
    plat::Notify(plat::NoticeKind::Warning,
                 "Box " + std::to_string(damaged) + " of the store (" + path +
                     ") has lost the headers of both its files. " +
                     (suffix.empty() ? std::string("There was no room to keep it: it was made anew")
                                     : "Its files were set aside as " + path + ".bix" + suffix + " and " +
                                           path + ".box" + suffix) +
                     "; recording goes on in box " + std::to_string(number) + " in its place.");
    return VDB_OK;
}

long CVThreadWriteManager2::_OpenBoxByCreate() {
    return _CreateBox();
}

long CVThreadWriteManager2::_OpenBoxByOpen() {
    long written = 0, position = 0;
    long rc = m_pBoxList->GetTotalWritedBoxCount(&written);
    if (rc != VDB_OK)
        return rc;
    tagBOX_INFORMATION entry{};
    if ((rc = m_pBoxList->GetFirstItemPos(&position)) != VDB_OK ||
        (rc = m_pBoxList->GetPositionItem(position, &entry)) != VDB_OK)
        return rc;
    const long number = written + 1;
    const int32_t listedNumber = entry.lBoxOrder;
    entry.lBoxOrder = static_cast<int32_t>(number);
    const std::string path = vdb::BoxPathOf(entry);
    // A ring so short that the oldest box is the one just handed over: it is closed first.
    CloseHandedOver(&path);

    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    _ClearBoxTime(path.c_str(), &index, &frame);
    if (m_pIndex && listedNumber > 0) {
        // Also by the number the list gives it, for a box whose header no longer tells its
        // frames (a reuse cut short before this order was kept).
        tagIDENTIFY listed{listedNumber};
        m_pIndex->RemoveIndex(static_cast<long>(DriveNumberOf(path)), &listed, 1);
    }
    // The minute being recorded may have begun in this box: its record names the new number.
    if (listedNumber > 0)
        m_pQueues->ChangeBox(listedNumber, static_cast<int32_t>(number));
    index.dwHead[vdb::kIxBoxNumber] = static_cast<uint32_t>(number);
    index.dwHead[vdb::kIxCount] = 0;
    frame.dwWords[vdb::kDwBoxNumber] = static_cast<uint32_t>(number);
    if (index.dwHead[vdb::kIxVersion] < kReusedVersion)
        index.dwHead[vdb::kIxVersion] = kReusedVersion;
    if (frame.dwWords[vdb::kDwVersion] < kReusedVersion)
        frame.dwWords[vdb::kDwVersion] = kReusedVersion;
    rc = m_pCurrent->LoadBox(path.c_str(), m_nBoxIndexSize, m_nBoxDataSize, vdb::kLoadNew, &index, &frame,
                             m_pSite);
    if (rc != VDB_OK)
        return rc;
    m_strDrive = CVUtil::GetPathDrive(path.c_str());
    m_pCurrent->ReOpen();
    m_pBoxList->SetTotalWritedBoxCount(number);
    m_pBoxList->SetItem(position, &entry);
    m_nBoxPosition = position;
    return VDB_OK;
}

void CVThreadWriteManager2::_ClearBoxTime(const char* path, CSIhBoxFileIndex* index,
                                          CSIhBoxFileFrame* frame) {
    CBoxManagerLocalWriteReader2 old;
    if (old.LoadBox(path, vdb::kLoadRead, m_pSite) != VDB_OK)
        return; // reused all the same; its index entries stay
    old.GetFileHeader(index, frame);
    if (static_cast<int32_t>(index->dwHead[vdb::kIxBoxNumber]) < 0)
        return; // never written
    CSIBoxIndex last;
    std::string indexPath;
    if (old.GetLastIndex(&last) != VDB_OK || old.GetIndexPath(&indexPath) != VDB_OK)
        return;
    // Everything up to the box's last frame is gone with it, on the box's own drive. This is done
    // here and now, not by the thread, and before the box's headers change: records still waiting
    // reach the files first, and the removal is on the disk before the box takes its new number,
    // so a process ended at any moment of the reuse leaves no record that sends a search for an
    // old minute into the box's new video.
    for (long kind = 0; kind < TI_KIND_COUNT; ++kind)
        m_pQueues->Flush(kind);
    if (m_pIndex)
        m_pIndex->RemoveIndex(static_cast<long>(DriveNumberOf(indexPath)), last.GetFrameTime(), 0);
}

long CVThreadWriteManager2::_ChangeBox() {
    HandOver(std::move(m_pCurrent));
    Post(WM_VDB_WRITE_INDEX, VDB_WRITE_CLOSE_BOX, 0);
    m_pCurrent = std::make_unique<CBoxManagerWriter2>();
    const long rc = _OpenBoxByOpen();
    if (rc != VDB_OK)
        return rc;
    m_pCurrent->MoveWriteIndexPosition();
    return VDB_OK;
}

long CVThreadWriteManager2::_ProcessBoxFull(const CSIBoxIndex* header) {
    if (!m_pCurrent->IsDataFull(static_cast<long>(header->dwDataLen)) && !m_pCurrent->IsIndexFull())
        return VDB_OK;
    if (!(m_nOptions & VDB_OPTION_GROWING))
        return _ChangeBox();
    _RemoveFirstBox();
    return _CreateBox();
}

void CVThreadWriteManager2::_RemoveFirstBox() {
    std::string indexPath;
    tagIDENTIFY current{-1};
    if (m_pCurrent->GetIndexPath(&indexPath) != VDB_OK || m_pCurrent->GetBoxID(&current) != VDB_OK)
        return;
    std::string drive = CVUtil::GetPathDrive(indexPath.c_str());
    if (drive.empty())
        drive = indexPath; // a local path: its file system
    const long reserveMB = static_cast<long>(m_nReserve >> 20);
    const size_t bound = m_pBoxList->GetEntries().size();
    for (size_t removed = 0; removed < bound; ++removed) {
        long totalMB = 0, freeMB = 0;
        if (brevin::GetDiskFreeSpaceMB(drive.c_str(), &totalMB, &freeMB) != VDB_OK || reserveMB < freeMB)
            return;
        long first = 0;
        tagBOX_INFORMATION entry{};
        if (m_pBoxList->GetFirstItemPos(&first) != VDB_OK ||
            m_pBoxList->GetPositionItem(first, &entry) != VDB_OK)
            return;
        if (entry.lBoxOrder == current.lBoxID)
            return; // the box being written stays
        // The records still to be written go with the box, as those in the files do.
        if (entry.lBoxOrder > 0)
            m_pQueues->DropBox(entry.lBoxOrder);
        if (m_pBoxList->RemoveItem(first, 1) != VDB_OK)
            return;
    }
}

long CVThreadWriteManager2::FreeBoxName(const std::string& folder, long& number) {
    for (int tries = 0; tries < kNameTries; ++tries) {
        const std::string name = BoxName(number);
        bool taken = false;
        bool listed = false;
        long position = 0;
        for (long rc = m_pBoxList->GetFirstItemPos(&position); rc == VDB_OK;
             rc = m_pBoxList->GetNextItemPos(&position)) {
            tagBOX_INFORMATION e{};
            if (m_pBoxList->GetPositionItem(position, &e) != VDB_OK || name != e.szBoxName ||
                vdb::JoinPath(e.szFolder, "") != vdb::JoinPath(folder, ""))
                continue;
            listed = true;
            // An emptied box of that name holds nothing: its entry goes and its files are made
            // anew. A box in use keeps its name and the new box takes the next number.
            if (e.lBoxOrder <= 0 && m_pBoxList->RemoveItem(position, 0) == VDB_OK)
                break;
            taken = true;
            break;
        }
        // Box files the list does not know (their headers unreadable) are never written over.
        const std::string path = vdb::JoinPath(folder, name);
        if (!listed && (CVUtil::IsFile((path + ".bix").c_str()) || CVUtil::IsFile((path + ".box").c_str())))
            taken = true;
        if (!taken)
            return VDB_OK;
        ++number;
    }
    return VDB_ERR_LIST;
}

long CVThreadWriteManager2::_CreateBox() {
    if (m_pCurrent->IsOpen()) {
        m_pCurrent->SetFileHeader(nullptr, nullptr, 1);
        m_pCurrent->CloseBox();
    }
    const std::string storeFolder = m_pBoxList->GetPath();
    GUID site{};
    m_pBoxList->GetSUID(&site);
    long last = 0;
    long number = 1;
    std::string folder = storeFolder;
    if (m_pBoxList->GetLastItemPos(&last) != VDB_OK) {
        CVUtil::MakeDirectory(storeFolder.c_str());
    } else {
        tagBOX_INFORMATION lastEntry{};
        const long rc = m_pBoxList->GetPositionItem(last, &lastEntry);
        if (rc != VDB_OK)
            return rc;
        number = std::max<long>(lastEntry.lBoxOrder, 0) + 1;
        folder = lastEntry.szFolder;
    }
    tagBOX_INFORMATION entry{};
    if (folder.size() >= sizeof(entry.szFolder))
        return WR_ERR_BAD_ARGUMENT; // the box list could not name it
    long rc = FreeBoxName(folder, number);
    if (rc != VDB_OK)
        return rc;
    const std::string name = BoxName(number);
    std::memcpy(entry.szFolder, folder.c_str(), folder.size());
    std::memcpy(entry.szBoxName, name.c_str(), name.size());
    entry.lBoxOrder = static_cast<int32_t>(number);
    const std::string path = vdb::BoxPathOf(entry);
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    rc = CBoxManagerBase2::CreateBox(path.c_str(), &site, number, m_nBoxIndexSize, m_nBoxDataSize, &index,
                                     &frame);
    if (rc == VDB_OK)
        rc = m_pBoxList->AddBox(&entry);
    if (rc == VDB_OK) {
        rc = m_pCurrent->LoadBox(path.c_str(), m_nBoxIndexSize, m_nBoxDataSize, vdb::kLoadNew, &index, &frame,
                                 m_pSite);
        m_strDrive = CVUtil::GetPathDrive(path.c_str());
    }
    return rc;
}
