/*
 * Plays the audio of incoming video frames through a wave output and ties that output to a small
 * dialog and the system mixer. PutFrame copies frames into a play queue and opens the output once
 * enough are waiting; StartPlayback fills the blocks, and each finished block returns as a window
 * message on which OnMMWomDone refills it from the queue. When the audio runs dry the output is
 * closed, and buffering starts over. Locks nest in one order: class lock, wave lock, buffer lock.
 * Mixer changes also arrive as messages and can close the output or move the audio to another
 * camera.
 */
#include "source/center/liveview/windows/WaveOut.h"

#include "libs/engine/BufferPlay2.h"
#include "libs/videostore/VUtilConfig.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/videodb/VUtil.h"
#include "source/center/liveview/windows/ChannelSelectDlg.h"
#include "source/center/liveview/windows/WaveOutOwner.h"

#include <algorithm>

namespace liveview {

namespace {

constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
// Positions and sizes are x, y, width and height in dialog units. The Enable box at 14, 21 with 50
// by 10 thus lies inside the play group, which spans 7 to 70 across and 7 to 38 down. The Default
// button (123 to 137 down) overlaps the volume group, which ends at 132, but without WS_VISIBLE it
// does not show.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, CWaveOut::IDC_PLAY_GROUP, 7, 7, 63, 31, "Audio play", kGroup},
    {ui::Ctl::Button, CWaveOut::IDC_ENABLE, 14, 21, 50, 10, "Enable",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, CWaveOut::IDC_VOLUME_GROUP, 7, 41, 63, 91, "Volume control", kGroup},
    {ui::Ctl::Slider, CWaveOut::IDC_VOLUME, 13, 54, 21, 75, "",
     WS_VISIBLE | WS_TABSTOP | TBS_VERT | TBS_AUTOTICKS},
    {ui::Ctl::Static, CWaveOut::IDC_HIGH, 37, 59, 30, 8, "High", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CWaveOut::IDC_LOW, 37, 116, 30, 8, "Low", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, CWaveOut::IDC_DEFAULT, 7, 123, 43, 14, "&Default", WS_DISABLED | BS_PUSHBUTTON},
    {ui::Ctl::Button, CWaveOut::IDC_CHANNEL_PLACE, 73, 7, 37, 124, "", kGroup},
    {ui::Ctl::Button, CWaveOut::IDC_OK, 7, 141, 43, 14, "&OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, CWaveOut::IDC_CANCEL, 67, 141, 43, 14, "&Cancel",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    CWaveOut::IDD, 0, 0, 117, 162, "Audio play", WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, 0, kItems};

// The texts set from the string table, in the order of their ids from IDS_FIRST + 1.
constexpr int kTextIds[] = {
    CWaveOut::IDC_PLAY_GROUP, CWaveOut::IDC_ENABLE, CWaveOut::IDC_VOLUME_GROUP, CWaveOut::IDC_HIGH,
    CWaveOut::IDC_LOW,        CWaveOut::IDC_OK,     CWaveOut::IDC_CANCEL,
};

// Serialises the open decision of every audio output window.
std::mutex& ClassLock() {
    static std::mutex lock;
    return lock;
}

void FreeFrame(CVFrame2* frame) {
    if (frame)
        CBufferPlay2::DeleteFrame(frame);
}

// The results with which the play queue keeps (or has already let go of) a frame put into it.
bool QueueTookFrame(long rc) {
    return rc == BUF_OK || rc == BUF_ERR_FULL || rc == PLAY_ERR_AUDIO_FULL;
}

} // namespace

CWaveOut::CWaveOut(CWnd* parent, IWaveOutOwner* owner) : CWaveOut(parent, owner, Options{}) {}

CWaveOut::CWaveOut(CWnd* parent, IWaveOutOwner* owner, Options options)
    : CDialog(kTemplate, parent), m_pOwner(owner), m_pMixer(std::move(options.mixer)),
      m_bServiceThread(options.serviceThread),
      m_pOutput(std::make_unique<plat::audio::WaveOut>(std::move(options.sink))) {
    // The block number travels in user, so a finished block can be named in a message. InitMember
    // leaves this field alone, which is why setting it once is enough.
    for (int i = 0; i < kBlocks; ++i)
        m_aHeader[static_cast<size_t>(i)].user = static_cast<uintptr_t>(i);
    MapCommand(IDC_OK, [this] { OnOK(); });
    MapCommand(IDC_CANCEL, [this] { OnCancel(); });
    MapMessage(MM_WOM_DONE, [this](WPARAM w, LPARAM l) { return OnMMWomDone(w, l); });
    MapMessage(MM_MIXM_CONTROL_CHANGE, [this](WPARAM w, LPARAM l) { return OnMixerControlChange(w, l); });
    Create(parent);
    InitMember();
}

CWaveOut::~CWaveOut() {
    // The mixer callback posts to this window, so it is detached before anything is torn down.
    if (m_pMixer)
        m_pMixer->SetChangeCallback(nullptr);
    CloseWave();
    // The output goes first: no block comes back once the window is going away.
    m_pOutput.reset();
    // CloseWave clears the members only if the output was open. This call also frees a queue that
    // never gathered enough frames to open it.
    InitMember();
    m_pChannels.reset();
    if (m_hWnd)
        DestroyWindow();
}

// Lets the playback state live in a variable of the caller, which must outlive its use here. Null
// switches back to the window's own variable; the current value is not carried over in either
// direction.
void CWaveOut::SetStatePtr(std::atomic<int32_t>* state) {
    m_pState.store(state ? state : &m_ownState);
}

int32_t CWaveOut::State() const {
    return m_pState.load()->load();
}

void CWaveOut::SetState(int32_t value) {
    m_pState.load()->store(value);
}

// Returns 0 only for a null frame, one without an index or one with the refused wave code. A
// result of 1 does not mean the frame is audible: it may hold no audio, still be waiting, or the
// open may have failed. The caller keeps its frame, since the queue gets a copy.
int CWaveOut::PutFrame(CVFrame2* frame) {
    const CSIBoxIndex* index = frame ? frame->GetIndex() : nullptr;
    if (!index || index->byAudioFormat == kRefusedWaveCode)
        return 0;
    const uint8_t waveCode = index->byAudioFormat;
    {
        // This scope ends before the class and wave locks are taken. Holding the buffer lock any
        // longer would reverse the lock order used elsewhere and could deadlock with OnMMWomDone.
        std::lock_guard buffers(m_bufferLock);
        if (!m_pPlayQueue) {
            m_pPlayQueue = std::make_unique<CBufferPlay2>();
            m_pPlayQueue->Create(kQueueFrames, kQueueItemSize, kQueueAudioLimit);
            m_nFilling = 1;
        }
        CVFrame2* copy = CVUtil::CopyVFrame(frame);
        if (copy && !QueueTookFrame(m_pPlayQueue->PutFrame(copy, 1, 0)))
            FreeFrame(copy); // no audio part: the queue did not take it
    }
    std::lock_guard decision(ClassLock());
    const int32_t state = State();
    if (state == kAudioPlaying || state == kAudioOpened || GetBufferedCount() < kOpenAtFrames)
        return 1;
    std::lock_guard wave(m_waveLock);
    // A paused output (state 4) is still open: it is never opened a second time.
    if (m_pOutput->IsOpen())
        return 1;
    plat::audio::WaveFormat format;
    // An unsupported wave code leaves m_format empty, which makes OpenWave fail without touching
    // the output.
    if (plat::audio::GetDriverFormat(CVUtilConfig::GetVWaveFormat(waveCode), &format))
        m_format = format;
    else
        m_format.reset();
    // After a failed open the oldest frame is dropped, so the queue does not grow while opens keep
    // failing. If the threshold was just reached, the count falls one below it and the next queued
    // frame triggers another try.
    if (!OpenWave()) {
        std::lock_guard buffers(m_bufferLock);
        CVFrame2* oldest = nullptr;
        if (m_pPlayQueue && m_pPlayQueue->GetFrame(&oldest) == BUF_OK)
            FreeFrame(oldest);
    }
    return 1;
}

// Expects the wave lock to be held, as PutFrame does. Messages for blocks that finish early then
// wait in OnMMWomDone until m_bClosed has been set to false below.
bool CWaveOut::OpenWave() {
    const HWND window = m_hWnd;
    // The number is captured by value and sent back with each block. If this open is number 5,
    // closing it moves the counter to 6 and the next open gets 7, so a late message carrying 5
    // matches neither.
    const uint32_t generation = ++m_nGeneration;
    // Blocks come back on the output's thread; the window hears of them by message.
    auto done = [window, generation](plat::audio::WaveBlock* block) {
        ::PostMessage(window, MM_WOM_DONE, generation, static_cast<LPARAM>(block->user));
    };
    // The format is tested first because Open dereferences it. On failure the queue is kept, so
    // the frames already gathered serve the next attempt.
    if (!m_format || m_pOutput->Open(*m_format, done, m_bServiceThread) != plat::audio::kWaveOk) {
        SetState(kAudioStopped);
        m_nFilling = 0;
        m_bClosed = true;
        return false;
    }
    if (!StartPlayback()) {
        m_pOutput->Reset();
        m_pOutput->Close();
        return false;
    }
    if (State() != kAudioPlaying)
        SetState(kAudioOpened);
    m_bClosed = false;
    // The mixer's state is applied on the window's thread, never under the wave lock.
    if (m_pMixer && window)
        ::PostMessage(window, MM_MIXM_CONTROL_CHANGE, 0, 0);
    return true;
}

// Loads the blocks in order from the front of the queue and hands them to the output. It goes by
// the size of each block, not by the result of GetNextAudio, and so relies on InitMember having
// emptied the blocks at the last close.
bool CWaveOut::StartPlayback() {
    if (!m_pOutput->IsOpen())
        return false;
    {
        std::lock_guard buffers(m_bufferLock);
        if (!m_pPlayQueue)
            return false;
        m_frameIds.clear();
    }
    for (int i = 0; i < kBlocks; ++i) {
        const auto n = static_cast<size_t>(i);
        GetNextAudio(i);
        // Block 0 is heard first, so its frame id becomes the current one at once. The ids of the
        // later blocks stay in m_frameIds until their turn comes.
        if (i == 0) {
            std::lock_guard buffers(m_bufferLock);
            m_currentId.reset();
            if (!m_frameIds.empty()) {
                m_currentId = m_frameIds.front();
                m_frameIds.pop_front();
            }
        }
        plat::audio::WaveBlock& header = m_aHeader[n];
        // A null data pointer marks a block with nothing to play. OnMMWomDone reads it as the end
        // of the audio.
        header.data = m_aBlock[n].empty() ? nullptr : m_aBlock[n].data();
        header.length = static_cast<uint32_t>(m_aBlock[n].size());
        header.flags = 0;
        if (header.data)
            m_pOutput->Write(&header);
        SetState(kAudioPlaying);
        m_nFilling = 0;
    }
    return true;
}

// Moves the audio of the oldest queued frame into the given block and appends the frame's id to
// m_frameIds. With an empty queue it returns false and leaves the block's old bytes in place, so a
// caller refilling a used block must check the result. A frame without audio gives true and an
// empty block.
bool CWaveOut::GetNextAudio(int block) {
    const auto n = static_cast<size_t>(block);
    CVFrame2* frame = nullptr;
    {
        std::lock_guard buffers(m_bufferLock);
        if (!m_pPlayQueue || m_pPlayQueue->GetItemCount() == 0)
            return false;
        if (m_pPlayQueue->GetFrame(&frame) != BUF_OK || !frame) {
            m_aBlock[n].clear();
            m_aBlock[n].shrink_to_fit();
            return false;
        }
        if (const CSIBoxIndex* index = frame->GetIndex(); index && m_frameIds.size() < kFrameIdLimit)
            m_frameIds.push_back(index->FrameID);
    }
    BYTE* audio = nullptr;
    long length = 0;
    frame->GetAudioBuffer(&audio, &length);
    // Each block is sized to the frame it carries now, whatever it carried before.
    if (audio && length > 0) {
        // The bytes are copied, so the block stays valid after the frame is freed below.
        m_aBlock[n].assign(audio, audio + length);
    } else {
        m_aBlock[n].clear();
        m_aBlock[n].shrink_to_fit();
    }
    FreeFrame(frame);
    return true;
}

// Runs on the window's thread when a block has been played: wParam is the generation of the open,
// lParam the block number. The wave lock keeps an open or close from happening halfway through the
// refill.
LRESULT CWaveOut::OnMMWomDone(WPARAM wParam, LPARAM lParam) {
    std::lock_guard wave(m_waveLock);
    // A block of an earlier open comes back after that open was closed: nothing to refill.
    if (static_cast<uint32_t>(wParam) != m_nGeneration.load() || lParam < 0 || lParam >= kBlocks)
        return 0;
    const auto n = static_cast<size_t>(lParam);
    const auto next = (n + 1) % kBlocks;
    // Blocks play in a ring, so the end of block n means that the next one is now due, with block
    // 0 following the last. If that one holds no data, playback has run dry; closing sets PutFrame
    // back to gathering frames before it opens again.
    if (!m_aHeader[next].data || m_bClosed || State() != kAudioPlaying) {
        CloseWaveLocked();
        return 0;
    }
    plat::audio::WaveBlock& header = m_aHeader[n];
    // A block still queued at the output must keep its data, so it is not refilled.
    if (header.flags & plat::audio::kBlockQueued)
        return 0;
    if (GetNextAudio(static_cast<int>(n)) && !m_aBlock[n].empty()) {
        header.data = m_aBlock[n].data();
        header.length = static_cast<uint32_t>(m_aBlock[n].size());
    } else {
        header.data = nullptr;
        header.length = 0;
    }
    header.flags = 0;
    if (header.data && header.length)
        m_pOutput->Write(&header);
    // The next block is playing now, so the id at the front becomes current. For example, if
    // blocks 0, 1 and 2 carry frames 10, 11 and 12, the current id starts as 10; when block 0
    // returns and is refilled with 13, the list is 11, 12, 13 and 11 becomes current.
    std::lock_guard buffers(m_bufferLock);
    m_currentId.reset();
    if (!m_frameIds.empty()) {
        m_currentId = m_frameIds.front();
        m_frameIds.pop_front();
        m_currentIdCopy = *m_currentId;
    }
    return 0;
}

uint32_t CWaveOut::CloseWave() {
    std::lock_guard wave(m_waveLock);
    return CloseWaveLocked();
}

// Needs the wave lock held; CloseWave is the entry for callers without it. If the output is not
// open, the queue and its frames stay as they are. Otherwise InitMember discards them, after Reset
// and Close, because the output must be done with the blocks before their memory is freed.
uint32_t CWaveOut::CloseWaveLocked() {
    m_bClosed = true;
    if (!m_pOutput || !m_pOutput->IsOpen())
        return plat::audio::kWaveErrHandle;
    // The blocks the reset hands back are of this open; their messages find it closed.
    ++m_nGeneration;
    m_pOutput->Reset();
    const uint32_t rc = m_pOutput->Close();
    InitMember();
    if (rc == plat::audio::kWaveOk)
        SetState(kAudioStopped);
    return rc;
}

// Pause and Restart act on the output alone and leave the state variable unchanged.
uint32_t CWaveOut::Pause() {
    std::lock_guard wave(m_waveLock);
    return m_pOutput->Pause();
}

uint32_t CWaveOut::Restart() {
    std::lock_guard wave(m_waveLock);
    return m_pOutput->Restart();
}

// Frees the blocks, the queue with its frames, the format and the frame ids. No block may be with
// the output at this point, since its memory is released here.
void CWaveOut::InitMember() {
    std::lock_guard buffers(m_bufferLock);
    m_currentIdCopy = CSIBoxFrameID();
    m_nFilling = 0;
    for (int i = 0; i < kBlocks; ++i) {
        const auto n = static_cast<size_t>(i);
        m_aBlock[n].clear();
        m_aBlock[n].shrink_to_fit();
        m_aHeader[n].data = nullptr;
        m_aHeader[n].length = 0;
        m_aHeader[n].flags = 0;
    }
    if (m_pPlayQueue)
        m_pPlayQueue->RemoveAll();
    m_pPlayQueue.reset();
    m_frameIds.clear();
    m_format.reset();
    m_currentId.reset();
}

long CWaveOut::GetBufferedCount() const {
    std::lock_guard buffers(m_bufferLock);
    return m_pPlayQueue ? m_pPlayQueue->GetItemCount() : 0;
}

// Gives the id of the frame being heard. When there is none it returns false and leaves the
// caller's variable unchanged.
bool CWaveOut::GetCurrentFrameID(CSIBoxFrameID* id) const {
    std::lock_guard buffers(m_bufferLock);
    if (!m_currentId || !id)
        return false;
    *id = *m_currentId;
    return true;
}

// Unlike m_currentId, the copy keeps its last value when no id is waiting. It is a default id
// until the first finished block has been handled after an open, and again after a close.
CSIBoxFrameID CWaveOut::GetCurrentFrameIDCopy() const {
    std::lock_guard buffers(m_bufferLock);
    return m_currentIdCopy;
}

bool CWaveOut::IsWaveOpen() const {
    return m_pOutput && m_pOutput->IsOpen();
}

BOOL CWaveOut::OnInitDialog() {
    CDialog::OnInitDialog();
    LoadTexts();
    // The slider and the check box cannot be operated by the user; the check mark is set from the
    // mixer's mute state in ApplyMixerState.
    if (CWnd* slider = GetDlgItem(IDC_VOLUME))
        slider->EnableWindow(FALSE);
    if (CWnd* enable = GetDlgItem(IDC_ENABLE))
        enable->EnableWindow(FALSE);
    m_pChannels = std::make_unique<CChannelSelectDlg>(CChannelSelectDlg::kModeSingle,
                                                      CChannelSelectDlg::kChannels, this);
    if (CWnd* place = GetDlgItem(IDC_CHANNEL_PLACE); place && m_pChannels->m_hWnd) {
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        // Inside the group's frame (its top line lies half a character cell below the group's
        // top edge, and each line is two pixels wide): the frame crosses no box and no part of
        // the popup.
        CRect cell(0, 0, 0, 8);
        // Eight vertical dialog units are one character cell. If that maps to 16 pixels, the
        // channel window starts 16 / 2 + 2 = 10 pixels below the group's top edge.
        MapDialogRect(&cell);
        constexpr int kFrameLine = 2;
        m_pChannels->SetWindowPos(&wndBottom, r.left + kFrameLine, r.top + cell.Height() / 2 + kFrameLine, 0,
                                  0, SWP_NOSIZE | SWP_NOACTIVATE);
        m_pChannels->ShowWindow(SW_SHOW);
    }
    MoveWindow(0, 0, 0, 0);
    if (m_pMixer) {
        const HWND window = m_hWnd;
        // The callback only posts, so the mixer's state is applied on the window's thread
        // whichever thread reports the change.
        m_pMixer->SetChangeCallback([window] { ::PostMessage(window, MM_MIXM_CONTROL_CHANGE, 0, 0); });
    }
    return TRUE;
}

// Ids are handed out by position: the title takes IDS_FIRST, the play group IDS_FIRST + 1, Enable
// IDS_FIRST + 2, and so on up to Cancel with IDS_FIRST + 7. Inserting or moving an entry in
// kTextIds shifts the texts of those after it unless the string table changes too.
void CWaveOut::LoadTexts() {
    SetWindowText(LoadResString(IDS_FIRST));
    UINT id = IDS_FIRST + 1;
    for (int control : kTextIds)
        SetDlgItemText(control, LoadResString(id++));
}

void CWaveOut::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_VOLUME, m_volumeSlider);
    DDX_Check(dx, IDC_ENABLE, m_nEnable);
}

LRESULT CWaveOut::OnMixerControlChange(WPARAM, LPARAM) {
    ApplyMixerState();
    return 0;
}

// Brings the check box, the owner's audio switch and the playing camera in line with the mixer. It
// calls CloseWave, which takes the wave lock itself, so it is reached by message and not directly
// from OpenWave.
void CWaveOut::ApplyMixerState() {
    if (!m_pMixer)
        return;
    m_nVolume = m_pMixer->GetVolume().value_or(kNoVolume);
    const std::optional<bool> mute = m_pMixer->GetMute();
    // Only a mixer known to be unmuted enables audio: false gives 1, while true or no value gives
    // 0.
    m_nEnable = mute && !*mute ? 1 : 0;
    if (m_hWnd)
        CheckDlgButton(IDC_ENABLE, m_nEnable ? BST_CHECKED : BST_UNCHECKED);
    if (!m_pOwner)
        return;
    if (m_pOwner->GetAudioPlaySwitch() != m_nEnable) {
        m_pOwner->SetAudioPlaySwitch(m_nEnable);
        if (m_nEnable == 0)
            CloseWave();
    }
    // Audio follows the display window's selected cell.
    if (!m_pOwner->HasPlaybackThread())
        return;
    const int cell = m_pOwner->GetSelectedCell();
    // Cells count from 1 and cameras from 0, so cell 1 plays camera 0. A cell outside the range
    // leaves the current playback alone.
    if (cell < 1 || cell > CChannelSelectDlg::kChannels)
        return;
    // Closing on a change of camera also discards the queued frames, so the old camera's audio is
    // not played on after the switch.
    if (m_pOwner->GetAudioPlayingCamera() != cell - 1)
        CloseWave();
    m_pOwner->SetAudioPlayback(m_pOwner->GetAudioPlaySwitch(), cell - 1);
}

} // namespace liveview
