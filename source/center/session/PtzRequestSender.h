// The camera-control part of a site session: builds the bodies of the PTZ, auxiliary-output,
// control-output and auxiliary-command requests, sends them on the session's control link and
// hands the site's PTZ notices to the main window. It never waits for an answer from the site; a
// blocking request holds its caller until its frame has been written to the socket.
#pragma once

#include "platform/base/Event.h"
#include "source/center/session/PtzAuxCommandItem.h"

#include <cstdint>
#include <string>
#include <vector>

class CServiceChannel;

class CPtzRequestSender {
public:
    // Size of one entry of the site's auxiliary command list.
    static constexpr int32_t kAuxCommandEntrySize = CPtzAuxCommandItem::WireSize();
    // Size of the command text field of 1602.
    static constexpr int32_t kAuxCommandTextSize = CPtzAuxCommandItem::kCommandWidth;
    // Entries of one list that the window takes at most; the rest of a longer list is dropped.
    static constexpr size_t kMaxAuxCommands = 256;

    CPtzRequestSender() = default;
    virtual ~CPtzRequestSender() = default;
    CPtzRequestSender(const CPtzRequestSender&) = delete;
    CPtzRequestSender& operator=(const CPtzRequestSender&) = delete;

    // The session's control link (not owned); null before the session connects.
    void SetChannel(CServiceChannel* channel) { m_pChannel = channel; }

    // Requests. Those that block wait until the frame has been written (at most the send-done
    // wait); a request without a link is not sent and does not wait.
    void SendPtzMove(uint16_t value, uint32_t command, uint16_t camera);       // 600
    void SendPresetCommand(uint32_t value, uint32_t command, uint16_t camera); // 657
    int SetControlOutput(int32_t state, int32_t output);                       // 606; 1
    void RequestControlOutputState();                                          // 602
    int RequestAuxState(uint32_t camera);                                      // 604; the send answer
    int SendCameraSelect(uint32_t camera);                                     // 618; the send answer
    void SendPtzAuxCommand(const void* bytes, int32_t length);                 // 430, no wait
    int SendPatternCommand(const void* bytes, int32_t length);                 // 431, no wait; send answer
    void RequestAuxCommandList(uint32_t camera);                               // 1600
    void SendAuxCommand(uint32_t camera, const std::string& command, uint32_t parameter); // 1602

    // Notices from the site, on the session thread; each gets the binary part and its length.
    void OnPtzMoveReply(const uint8_t*, int32_t) {}
    void OnControlStateRequestReply(const uint8_t*, int32_t) {}
    void OnControlOutputReply(const uint8_t*, int32_t) {}
    void OnPtzSpecRequestReply(const uint8_t*, int32_t) {}
    void OnPtzControlDenied(const uint8_t* body, int32_t length);   // 601
    void OnControlOutputState(const uint8_t* body, int32_t length); // 603, 609
    void OnAuxState(const uint8_t* body, int32_t length);           // 605
    void OnChannelPulse(const uint8_t* body, int32_t length);       // 608
    void OnAuxCommandList(const uint8_t* body, int32_t length);     // 1601

private:
    // Appends the user's PTZ priority unless the client's variant sends none.
    static void AppendPriority(std::vector<uint8_t>& body);
    int Send(int32_t code, const std::vector<uint8_t>& body, bool wait);

    CServiceChannel* m_pChannel = nullptr;
    plat::Event m_sendDone{true};
};
