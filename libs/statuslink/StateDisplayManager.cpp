/*
 * Shows the states of cameras, control outputs and recording as bitmaps on picture controls that
 * belong to the caller. The setters store bitmap ids and control pointers; a state call then takes
 * the id at state minus 1 and passes it to the control at the index. Storing an id or a control
 * redraws nothing, so both have to be in place before the states arrive.
 */
#include "libs/statuslink/StateDisplayManager.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/ResultCodes.h"

using namespace osprane;

namespace {

// The index is signed, so a negative one must be refused before the casts to size_t, where -1
// would become a huge subscript.
bool InRange(int index) {
    return index >= 0 && index < CStateDisplayManager::kPictures;
}

// Keeps state - 1 inside the four-entry bitmap tables: state 1 gives entry 0, state 4 gives entry
// 3.
bool IsPictureState(int state) {
    return state >= 1 && state <= 4;
}

} // namespace

void CStateDisplayManager::SetCameraBitMapID(int videoLoss, int on, int disabled, int unknown) {
    // Stored in state order, not parameter order: on is state 1 and goes first, video loss is
    // state 2 and goes second.
    m_cameraBitmaps = {on, videoLoss, disabled, unknown};
}

void CStateDisplayManager::SetControlBitMapID(int on, int off, int disabled, int unset) {
    m_controlBitmaps = {on, off, disabled, unset};
}

void CStateDisplayManager::SetRecBitMapID(int recording, int notRecording) {
    m_recordingBitmap = recording;
    m_notRecordingBitmap = notRecording;
}

int CStateDisplayManager::SetCamStaticObject(int index, StatePicture* picture) {
    if (!InRange(index))
        return 0;
    m_cameraPictures[static_cast<size_t>(index)] = picture;
    return kFailed;
}

int CStateDisplayManager::SetCtrlStaticObject(int index, StatePicture* picture) {
    if (!InRange(index))
        return 0;
    m_controlPictures[static_cast<size_t>(index)] = picture;
    return kFailed;
}

int CStateDisplayManager::SetRecStaticObject(StatePicture* picture) {
    m_recPicture = picture;
    return picture ? kOk : kFailed;
}

bool CStateDisplayManager::SetHWnd(MsgWindow* window) {
    if (!window)
        return false;
    m_hWnd = window->GetSafeHwnd();
    return true;
}

int CStateDisplayManager::Show(StatePicture* picture, int bitmap) {
    // An index without a control still counts as success, which lets Clear run over all 16.
    if (picture)
        picture->ShowBitmap(bitmap);
    return kOk;
}

int CStateDisplayManager::SetCameraState(int state, int index) {
    if (!InRange(index))
        return kFailed;
    if (!IsPictureState(state))
        return kOk;
    return Show(m_cameraPictures[static_cast<size_t>(index)],
                m_cameraBitmaps[static_cast<size_t>(state - 1)]);
}

int CStateDisplayManager::SetControlState(int state, int index) {
    if (!InRange(index))
        return kFailed;
    if (!IsPictureState(state))
        return kOk;
    return Show(m_controlPictures[static_cast<size_t>(index)],
                m_controlBitmaps[static_cast<size_t>(state - 1)]);
}

int CStateDisplayManager::SetRecState(const REC_STATUS* status) {
    if (!status)
        return kFailed;
    int bitmap;
    if (status->nState == 1) {
        bitmap = m_recordingBitmap;
        SendMessage(m_hWnd, WM_RECORDING_ON, 0, 0);
    } else if (status->nState == 2) {
        bitmap = m_notRecordingBitmap;
        SendMessage(m_hWnd, WM_RECORDING_OFF, 0, 0);
    } else {
        return kOk;
    }
    // The message above goes out even when there is no picture to update.
    if (m_recPicture && m_recPicture->IsWindow())
        m_recPicture->ShowBitmap(bitmap);
    return kOk;
}

void CStateDisplayManager::Clear() {
    for (int i = 0; i < kPictures; ++i) {
        SetCameraState(4, i);
        SetControlState(4, i);
    }
    // Passing through SetRecState means that clearing also sends WM_RECORDING_OFF.
    const REC_STATUS notRecording{0, 0, 2};
    SetRecState(&notRecording);
}
