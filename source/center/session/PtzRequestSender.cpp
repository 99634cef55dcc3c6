/*
 * Turns camera-control calls into packed binary request bodies and sends them as the binary part
 * of a frame, with no text part. The request methods append their fields in wire order, some add
 * the user's priority at the end, and all pass through Send, which alone touches the link and the
 * send-done event. In the other direction, the notice handlers check the length, read the fields
 * and pass the result to the main window, doing nothing when there is none. Answers are not
 * matched to requests here: a reply arrives later as a separate notice.
 */
#include "source/center/session/PtzRequestSender.h"

#include "platform/strings/ResString.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"

#include <cstdio>
#include <cstring>

namespace {

// Texts of a refused camera control, by the reason the site gives.
constexpr uint32_t IDS_PTZ_HIGHER_PRIORITY = 2057;
constexpr uint32_t IDS_PTZ_CONTROLLED = 2058;

// The priority a request carries when no main window can name the user: that of a user without
// a name.
constexpr uint32_t kPriorityWithoutUser = 1;

// Appends the value's bytes in the machine's own byte order and without padding, so the type named
// at each call fixes the field's width on the wire.
template <typename T> void Put(std::vector<uint8_t>& body, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    body.insert(body.end(), bytes, bytes + sizeof(T));
}

// Copies rather than casts, because a field may lie at an unaligned address. The caller must have
// checked that four bytes are there.
uint32_t ReadU32(const uint8_t* body) {
    uint32_t value;
    std::memcpy(&value, body, sizeof value);
    return value;
}

// A text field of a fixed size: up to its first NUL, or whole when it has none.
std::string FieldText(const uint8_t* field, size_t size) {
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, strnlen(text, size));
}

} // namespace

// When the main window answers false, nothing is appended and the body ends four bytes earlier.
// Without a main window the default priority is still sent.
void CPtzRequestSender::AppendPriority(std::vector<uint8_t>& body) {
    uint32_t priority = kPriorityWithoutUser;
    if (g_pMainDlg && !g_pMainDlg->GetPtzUserPriority(priority))
        return;
    Put<uint32_t>(body, priority);
}

// Returns -1 without a link, otherwise what SendFrame answered. A wait that runs out does not
// change that result, so 0 does not prove the frame was written.
int CPtzRequestSender::Send(int32_t code, const std::vector<uint8_t>& body, bool wait) {
    if (!m_pChannel)
        return -1;
    const auto length = static_cast<int32_t>(body.size());
    if (!wait)
        return m_pChannel->SendFrame(code, nullptr, 0, body.data(), length);
    // Clears a signal that an earlier frame may have set after its wait ran out; it would end this
    // wait at once.
    m_sendDone.Reset();
    const int r = m_pChannel->SendFrame(code, nullptr, 0, body.data(), length, &m_sendDone);
    // A refused frame is not waited for, since the wait would only hold the caller until the time
    // limit.
    if (r == 0)
        m_sendDone.Wait(GetSessionWait(SessionWait::SendDone));
    m_sendDone.Reset();
    return r;
}

// The camera goes before the command, unlike in the parameter list: 2 + 2 + 4 bytes, then 4 for
// the priority if sent.
void CPtzRequestSender::SendPtzMove(uint16_t value, uint32_t command, uint16_t camera) {
    std::vector<uint8_t> body;
    Put<uint16_t>(body, value);
    Put<uint16_t>(body, camera);
    Put<uint32_t>(body, command);
    AppendPriority(body);
    Send(SVC_PTZ_MOVE, body, true);
}

void CPtzRequestSender::SendPresetCommand(uint32_t value, uint32_t command, uint16_t camera) {
    std::vector<uint8_t> body;
    Put<uint32_t>(body, value);
    Put<uint16_t>(body, camera);
    Put<uint32_t>(body, command);
    AppendPriority(body);
    Send(SVC_PTZ_PRESET, body, true);
}

// Answers 1 whatever Send returned, even without a link.
int CPtzRequestSender::SetControlOutput(int32_t state, int32_t output) {
    std::vector<uint8_t> body;
    Put<int32_t>(body, state);
    Put<int32_t>(body, output);
    Send(SVC_PTZ_SET_OUTPUT, body, true);
    return 1;
}

void CPtzRequestSender::RequestControlOutputState() {
    Send(SVC_PTZ_OUTPUT_STATE_REQ, {}, true);
}

int CPtzRequestSender::RequestAuxState(uint32_t camera) {
    std::vector<uint8_t> body;
    Put<uint32_t>(body, camera);
    return Send(SVC_PTZ_AUX_STATE_REQ, body, true);
}

int CPtzRequestSender::SendCameraSelect(uint32_t camera) {
    std::vector<uint8_t> body;
    Put<uint32_t>(body, camera);
    return Send(SVC_PTZ_CAMERA_SELECT, body, true);
}

void CPtzRequestSender::SendPtzAuxCommand(const void* bytes, int32_t length) {
    if (length < 0 || (length > 0 && !bytes))
        return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> body(p, p + length);
    AppendPriority(body);
    Send(SVC_PTZ_AUX_COMMAND, body, false);
}

int CPtzRequestSender::SendPatternCommand(const void* bytes, int32_t length) {
    if (length < 0 || (length > 0 && !bytes))
        return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    return Send(SVC_PTZ_PATTERN, std::vector<uint8_t>(p, p + length), false);
}

void CPtzRequestSender::RequestAuxCommandList(uint32_t camera) {
    std::vector<uint8_t> body;
    Put<uint32_t>(body, camera);
    Send(SVC_PTZ_AUX_LIST_REQ, body, true);
}

void CPtzRequestSender::SendAuxCommand(uint32_t camera, const std::string& command, uint32_t parameter) {
    std::vector<uint8_t> body;
    Put<uint32_t>(body, camera);
    uint8_t text[kAuxCommandTextSize] = {};
    // Copies at most 39 bytes into the zeroed 40-byte field, so a longer command is cut and a NUL
    // still ends it.
    std::memcpy(text, command.data(), std::min(command.size(), size_t(kAuxCommandTextSize - 1)));
    body.insert(body.end(), text, text + sizeof text);
    Put<uint32_t>(body, parameter);
    AppendPriority(body);
    Send(SVC_PTZ_AUX_SEND, body, true);
}

void CPtzRequestSender::OnPtzControlDenied(const uint8_t* body, int32_t length) {
    if (!body || length < 4)
        return;
    const uint32_t reason = ReadU32(body);
    const uint32_t id = reason == 1 ? IDS_PTZ_HIGHER_PRIORITY : reason == 2 ? IDS_PTZ_CONTROLLED : 0;
    if (id == 0)
        return;
    const std::string text = LoadResString(id);
    if (!text.empty() && g_pMainDlg)
        g_pMainDlg->ShowPtzWarning(text);
}

void CPtzRequestSender::OnControlOutputState(const uint8_t* body, int32_t length) {
    if (!body || length < 4 || !g_pMainDlg)
        return;
    g_pMainDlg->PostOutputState(static_cast<int32_t>(ReadU32(body)));
}

// The camera number is followed by up to four characters, one per output; '1' sets the bit of its
// position. "1010" gives bits 0 and 2, so 5; outputs missing from a short body count as off.
// Camera 3 is shown as "03".
void CPtzRequestSender::OnAuxState(const uint8_t* body, int32_t length) {
    if (!body || length < 4 || !g_pMainDlg)
        return;
    const uint32_t camera = ReadU32(body);
    uint8_t bits = 0;
    for (int32_t i = 0; i < 4 && 4 + i < length; ++i)
        if (body[4 + i] == '1')
            bits |= uint8_t(1u << i);
    char channel[16];
    std::snprintf(channel, sizeof channel, "%.2d", static_cast<int>(camera));
    g_pMainDlg->SetAuxOutputState(bits, channel);
}

void CPtzRequestSender::OnChannelPulse(const uint8_t* body, int32_t length) {
    if (!body || length < 4 || !g_pMainDlg)
        return;
    g_pMainDlg->FlashPresetButton(static_cast<int32_t>(ReadU32(body)));
}

void CPtzRequestSender::OnAuxCommandList(const uint8_t* body, int32_t length) {
    if (!body || length < 4 || !g_pMainDlg)
        return;
    const uint32_t camera = ReadU32(body);
    std::vector<CPtzAuxCommandItem> items;
    // Offsets within one entry: the maximum at 0, command at 4, caption at 44, description at 84
    // and flag at 384, which fills the 388 bytes.
    constexpr int32_t kCaptionAt = 4 + CPtzAuxCommandItem::kCommandWidth;
    constexpr int32_t kDescriptionAt = kCaptionAt + CPtzAuxCommandItem::kCaptionWidth;
    constexpr int32_t kFlagAt = kDescriptionAt + CPtzAuxCommandItem::kDescriptionWidth;
    // Takes whole entries only: a 780-byte body holds two after the camera number, and a cut last
    // entry is ignored.
    for (int32_t at = 4; length - at >= kAuxCommandEntrySize && items.size() < kMaxAuxCommands;
         at += kAuxCommandEntrySize) {
        const uint8_t* entry = body + at;
        CPtzAuxCommandItem item;
        item.Set(static_cast<int32_t>(ReadU32(entry)),
                 FieldText(entry + 4, CPtzAuxCommandItem::kCommandWidth),
                 FieldText(entry + kCaptionAt, CPtzAuxCommandItem::kCaptionWidth),
                 FieldText(entry + kDescriptionAt, CPtzAuxCommandItem::kDescriptionWidth),
                 static_cast<int32_t>(ReadU32(entry + kFlagAt)));
        items.push_back(std::move(item));
    }
    if (!items.empty())
        g_pMainDlg->ShowPtzAuxCommandList(camera, items);
}
