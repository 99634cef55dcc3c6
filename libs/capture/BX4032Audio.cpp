/*
 * Forwards audio calls to whichever board is open at the time, without owning it. Initiate records
 * the board's address and serial, and the later calls that need the board look it up again through
 * AttachedBoard; if it has gone they do nothing or answer null or false. The active camera mask is
 * kept here as well, so it can be set before a board is attached.
 */
#include "libs/capture/BX4032Audio.h"

#include <exception>

BX4032Audio::BX4032Audio() = default;

BX4032Audio::~BX4032Audio() {
    Release();
}

CBX4032Board* BX4032Audio::AttachedBoard() const {
    // The video object may have closed the board since: then the pointer is stale, and a board
    // opened later (even at the same address) has another serial.
    CBX4032Board* open = CBX4032Board::OpenBoard();
    // The remembered pointer is only compared, never followed; the serial is read through the
    // pointer just fetched.
    if (!m_board || open != m_board || open->Serial() != m_boardSerial || !open->IsOpen())
        return nullptr;
    return open;
}

bool BX4032Audio::Initiate(ULONG) {
    CBX4032Board* board = CBX4032Board::OpenBoard();
    if (!board || !board->IsOpen()) {
        m_board = nullptr;
        m_boardSerial = 0;
        return false;
    }
    m_board = board;
    m_boardSerial = board->Serial();
    // Hands over a mask that may have been chosen while no board was attached.
    board->SetActiveAudioMask(m_activeAudio);
    try {
        board->SetupAudio();
    } catch (const std::exception&) {
        // Out of memory: attached, but without live audio.
    }
    return true;
}

// Does nothing once the board has been closed or replaced, so destroying this object late cannot
// stop another board's audio.
void BX4032Audio::Release() {
    if (CBX4032Board* board = AttachedBoard())
        board->StopAudio();
}

bool BX4032Audio::GetVersion(ULONG* major, ULONG* minor, ULONG* build) {
    if (!major || !minor || !build)
        return false;
    *major = 0;
    *minor = 9;
    *build = 18;
    return true;
}

HANDLE BX4032Audio::GetHandleEvent(ULONG camera) {
    CBX4032Board* board = AttachedBoard();
    return board ? board->AudioEvent(camera) : nullptr;
}

void* BX4032Audio::GetBufferRegister(ULONG camera) {
    CBX4032Board* board = AttachedBoard();
    return board ? board->AudioSecond(camera) : nullptr;
}

bool BX4032Audio::StartCapture(ULONG, bool) {
    CBX4032Board* board = AttachedBoard();
    if (!board)
        return false;
    board->StartAudio();
    return true;
}

void BX4032Audio::StopCapture(ULONG) {
    if (CBX4032Board* board = AttachedBoard())
        board->StopAudio();
}

bool BX4032Audio::IsCaptureStarted(ULONG) {
    CBX4032Board* board = AttachedBoard();
    return board && board->IsAudioStarted();
}

void BX4032Audio::set_active_audio_ch(unsigned short mask) {
    m_activeAudio = mask;
    if (CBX4032Board* board = AttachedBoard())
        board->SetActiveAudioMask(mask);
}
