/*
 * Passes the site's data from the session's thread to the window's, and works out the values that
 * the AUX buttons and the keypad send. The Store methods write under the lock and mark what is
 * new; TakeSessionState collects the marks and clears them in one step. The keypad methods take no
 * lock, since their fields belong to the window's thread alone.
 */
#include "source/center/tools/ptz/PtzPanel.h"

#include <algorithm>

namespace {

// Indexed C1 to C4. This differs from the stored output states, where C1 is bit 0 and C2 bit 1, so
// the two must not be mixed.
constexpr int kAuxSendBits[4] = {2, 1, 4, 8};
constexpr int32_t kKeypadCameraMax = 99;
constexpr int32_t kKeypadPresetMax = 9999;

} // namespace

bool CPtzPanel::StoreAuxState(uint8_t bits, const char* channel) {
    if (!channel)
        return false;
    // The tests stop at the first character that is no digit, so a text shorter than two
    // characters is not read past its end. "07" gives camera 7; "00" and "17" fail the range test
    // below.
    const bool digits = channel[0] >= '0' && channel[0] <= '9' && channel[1] >= '0' && channel[1] <= '9';
    const int camera = digits ? (channel[0] - '0') * 10 + (channel[1] - '0') : 0;
    if (camera < 1 || camera > kCameras)
        return false;
    std::lock_guard lock(m_lock);
    m_abAuxOutput[size_t(camera - 1)] = bits & 0x0F;
    m_wAuxReported |= static_cast<uint16_t>(1u << (camera - 1));
    return true;
}

bool CPtzPanel::StoreFlash(int32_t index) {
    if (index < 0 || index >= kCameras)
        return false;
    std::lock_guard lock(m_lock);
    m_nFlashPreset = index;
    // Pulses of different indexes add up until they are taken; repeated pulses of one index merge
    // into one.
    m_wFlashPending |= static_cast<uint16_t>(1u << index);
    return true;
}

void CPtzPanel::StoreAuxList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) {
    std::lock_guard lock(m_lock);
    // A newer list replaces one not yet taken, and an empty list is announced too.
    m_nAuxListCamera = camera;
    m_auxCommands = items;
    m_bAuxListPending = true;
}

void CPtzPanel::StoreWarning(const std::string& text) {
    std::lock_guard lock(m_lock);
    m_ptzWarnings.push_back(text);
}

void CPtzPanel::StoreLevels(int32_t panTiltSpeed, int32_t zoomFocusSpeed, int32_t presetMode) {
    std::lock_guard lock(m_lock);
    m_nPtSpeed = std::clamp(panTiltSpeed, kPtzMinSpeed, kPtzMaxSpeed);
    m_nZfSpeed = std::clamp(zoomFocusSpeed, kPtzMinSpeed, kPtzMaxSpeed);
    m_nPresetLevelMode = (presetMode == PTZ_PRESET_MODE_SET || presetMode == PTZ_PRESET_MODE_NUMBER)
                             ? presetMode
                             : PTZ_PRESET_MODE_GOTO;
}

bool CPtzPanel::SessionState::Reports(int camera) const {
    return camera >= 1 && camera <= kCameras && (reported & (1u << (camera - 1)));
}

bool CPtzPanel::SessionState::AuxOn(int camera, int n) const {
    return camera >= 1 && camera <= kCameras && n >= 0 && n < 4 && ((outputs[size_t(camera - 1)] >> n) & 1);
}

CPtzPanel::SessionState CPtzPanel::TakeSessionState() {
    SessionState taken;
    std::lock_guard lock(m_lock);
    // Swapping with the fresh zero reads and clears the marks under one lock, so a report stored
    // meanwhile waits for the next call. The outputs are copied, not cleared, because AuxOutputs
    // still answers from them.
    std::swap(taken.reported, m_wAuxReported);
    std::swap(taken.flashes, m_wFlashPending);
    taken.outputs = m_abAuxOutput;
    std::swap(taken.listPending, m_bAuxListPending);
    if (taken.listPending) {
        taken.listCamera = m_nAuxListCamera;
        taken.list = m_auxCommands;
    }
    taken.warnings.swap(m_ptzWarnings);
    return taken;
}

int32_t CPtzPanel::PtSpeed() const {
    std::lock_guard lock(m_lock);
    return m_nPtSpeed;
}

int32_t CPtzPanel::ZfSpeed() const {
    std::lock_guard lock(m_lock);
    return m_nZfSpeed;
}

// Keeps the step as given, without the clamp of StoreLevels.
void CPtzPanel::SetSpeed(bool zoomFocus, int32_t speed) {
    std::lock_guard lock(m_lock);
    (zoomFocus ? m_nZfSpeed : m_nPtSpeed) = speed;
}

void CPtzPanel::ResetSpeeds() {
    std::lock_guard lock(m_lock);
    m_nPtSpeed = kPtzDefaultSpeed;
    m_nZfSpeed = kPtzDefaultSpeed;
}

int32_t CPtzPanel::PresetLevelMode() const {
    std::lock_guard lock(m_lock);
    return m_nPresetLevelMode;
}

uint8_t CPtzPanel::AuxOutputs(int index) const {
    if (index < 0 || index >= kCameras)
        return 0;
    std::lock_guard lock(m_lock);
    return m_abAuxOutput[size_t(index)];
}

int CPtzPanel::AuxSendBit(int index) {
    return index >= 0 && index < 4 ? kAuxSendBits[index] : 0;
}

// C1 and C3 latched give 2 + 4 = 6.
int CPtzPanel::AuxSendValue(const std::array<bool, 4>& latched) {
    int value = 0;
    for (int n = 0; n < 4; ++n)
        if (latched[size_t(n)])
            value += kAuxSendBits[n];
    return value;
}

void CPtzPanel::DeactivateKeypad() {
    m_bKeypadActive = false;
    ClearKeypad();
}

// Leading zeros use up digits as well: 0, 0, 7 is the number 7 with one digit left. Button 10
// types 0 through the remainder.
bool CPtzPanel::TypeKeypadDigit(int n) {
    if (m_nKeypadDigits >= kKeypadDigitsMax)
        return false;
    ++m_nKeypadDigits;
    m_nKeypadNumber = m_nKeypadNumber * 10 + n % 10;
    return true;
}

void CPtzPanel::ClearKeypad() {
    m_nKeypadNumber = 0;
    m_nKeypadDigits = 0;
}

std::optional<int32_t> CPtzPanel::KeypadCameraValue() const {
    if (m_nKeypadNumber < 0 || m_nKeypadNumber > kKeypadCameraMax)
        return std::nullopt;
    // Group 2 with 7 typed gives 207; with nothing typed the number is 0, giving 200.
    return m_nDigitGroup * 100 + m_nKeypadNumber;
}

std::optional<int32_t> CPtzPanel::KeypadPresetValue() const {
    if (m_nKeypadNumber < 0 || m_nKeypadNumber > kKeypadPresetMax)
        return std::nullopt;
    // Group 1 with 45 typed gives 10045.
    return m_nLetterGroup * 10000 + m_nKeypadNumber;
}
