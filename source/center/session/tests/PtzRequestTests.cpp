/*
 * Sends PTZ and auxiliary requests through a CServiceManager and checks the bodies that the fake
 * site on the local machine receives. A test connects, logs in, calls a request method and then
 * waits for the frame with the matching service code, so the send has to come before the wait.
 * Field values are read at fixed byte offsets, which ties the tests to the wire layout rather than
 * to any struct. The last test makes the same kind of calls with no connection and checks that the
 * site received nothing.
 */
#include "SessionTestSupport.h"

#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"

#include <cstring>

namespace {

using namespace session_test;

// Copies the bytes out because fields may be unaligned, such as the 32-bit one at offset 6 of the
// preset body. There is no bounds check: offset + sizeof(T) must lie within bytes.
template <typename T> T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

class PtzRequests : public SiteFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The test therefore runs on after a timeout, and the size assertions in the callers stop it
    // before fields are read.
    fakesite::ReceivedFrame Expect(int32_t code) {
        fakesite::ReceivedFrame frame;
        EXPECT_TRUE(site.WaitForFrame(code, kAnswerWaitMs, &frame)) << "code " << code;
        return frame;
    }
};

TEST_F(PtzRequests, BodiesOnTheWire) {
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "P"), 0);
    ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));

    // The arguments are not in wire order: the third (3) follows the first as a 16-bit field, and
    // the second (20) comes after it in 32 bits. With the priority that makes 2 + 2 + 4 + 4 = 12
    // bytes.
    session.SendPtzCommand(30, 20, 3);
    auto move = Expect(SVC_PTZ_MOVE);
    ASSERT_EQ(move.binary.size(), 12u);
    EXPECT_EQ(At<uint16_t>(move.binary, 0), 30);
    EXPECT_EQ(At<uint16_t>(move.binary, 2), 3);
    EXPECT_EQ(At<uint32_t>(move.binary, 4), 20u);
    EXPECT_EQ(At<uint32_t>(move.binary, 8), 25u); // the user's priority
    EXPECT_TRUE(move.text.empty());

    session.SendPtzCommandEx(1234, 15, 16);
    auto preset = Expect(SVC_PTZ_PRESET);
    ASSERT_EQ(preset.binary.size(), 14u);
    EXPECT_EQ(At<uint32_t>(preset.binary, 0), 1234u);
    EXPECT_EQ(At<uint16_t>(preset.binary, 4), 16);
    EXPECT_EQ(At<uint32_t>(preset.binary, 6), 15u);

    EXPECT_EQ(session.SetManualControl(1, 4), 1);
    auto output = Expect(SVC_PTZ_SET_OUTPUT);
    ASSERT_EQ(output.binary.size(), 8u);
    EXPECT_EQ(At<int32_t>(output.binary, 0), 1);
    EXPECT_EQ(At<int32_t>(output.binary, 4), 4);

    EXPECT_EQ(session.SelectPtzCamera(2), 0);
    EXPECT_EQ(At<uint32_t>(Expect(SVC_PTZ_AUX_STATE_REQ).binary, 0), 2u);
    EXPECT_EQ(session.SelectPtzCameraEx(2), 0);
    EXPECT_EQ(At<uint32_t>(Expect(SVC_PTZ_CAMERA_SELECT).binary, 0), 2u);

    const uint8_t pattern[40] = {1, 0, 0, 0, 3};
    EXPECT_EQ(session.SendPtzRawData(pattern, sizeof pattern), 0);
    EXPECT_EQ(Expect(SVC_PTZ_PATTERN).binary, std::vector<uint8_t>(pattern, pattern + 40));
    const int32_t aux[3] = {1, 2, 3};
    // 12 bytes go in but the body has 16, so its length is not simply the caller's.
    session.SendPtzAuxCommand(aux, sizeof aux);
    EXPECT_EQ(Expect(SVC_PTZ_AUX_COMMAND).binary.size(), 16u);

    session.RequestPtzList(6);
    EXPECT_EQ(At<uint32_t>(Expect(SVC_PTZ_AUX_LIST_REQ).binary, 0), 6u);
    // The text field spans offsets 4 to 43. Of the 60 characters 39 are kept, which leaves room
    // for the terminating NUL that the string comparison relies on. The whole body is 4 + 40 + 4 +
    // 4 = 52 bytes.
    session.SendCommandEx(2, std::string(60, 'X'), 3);
    auto command = Expect(SVC_PTZ_AUX_SEND);
    ASSERT_EQ(command.binary.size(), 52u);
    EXPECT_EQ(At<uint32_t>(command.binary, 0), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(command.binary.data() + 4)), std::string(39, 'X'));
    EXPECT_EQ(At<uint32_t>(command.binary, 44), 3u);
    EXPECT_EQ(At<uint32_t>(command.binary, 48), 25u);

    session.RequestOutputState();
    Expect(SVC_PTZ_OUTPUT_STATE_REQ);
    // The site answers the output state with 603, which reaches the main window.
    site.UpdateState([](fakesite::SiteState& s) { s.outputMask = 0x0101; });
    session.RequestOutputState();
    // The reply arrives asynchronously and the first request may have added an older mask, so the
    // wait looks at the newest entry.
    ASSERT_TRUE(
        main.WaitFor([&] { return !main.outputStates.empty() && main.outputStates.back() == 0x0101; }));
    session.CloseConnect();
}

TEST_F(PtzRequests, VariantWithoutPriority) {
    main.sendsPriority = false;
    CServiceManager session;
    ASSERT_EQ(session.Connect("127.0.0.1", "P"), 0);
    ASSERT_TRUE(session.Login("code", fakesite::kSitePassword));
    // Without the priority both bodies lose their last four bytes: 12 becomes 8 here, and 52
    // becomes 48 below.
    session.SendPtzCommand(5, 21, 1);
    EXPECT_EQ(Expect(SVC_PTZ_MOVE).binary.size(), 8u);
    session.SendCommandEx(1, "COMMAND_EX", 3);
    EXPECT_EQ(Expect(SVC_PTZ_AUX_SEND).binary.size(), 48u);
    session.CloseConnect();
}

TEST_F(PtzRequests, NothingGoesOutWithoutAConnection) {
    CServiceManager session;
    session.SendPtzCommand(1, 20, 1);
    session.SendPtzCommandEx(1, 10, 1);
    EXPECT_EQ(session.SetManualControl(1, 1), 0);
    // SelectPtzCamera and SendPtzRawData return 0 when connected too, so only the check of the
    // site's received frames shows that nothing was sent.
    EXPECT_EQ(session.SelectPtzCamera(1), 0);
    EXPECT_EQ(session.SendPtzRawData("x", 1), 0);
    session.RequestPtzList(1);              // not guarded by the connected flag, but there is no link
    session.SendCommandEx(1, "COMMAND", 1); // the same; neither waits
    EXPECT_EQ(session.RestartSite(), -1);
    EXPECT_EQ(session.Query1910(), 0);
    EXPECT_FALSE(session.RequestSiteCapabilities());
    EXPECT_TRUE(site.Received().empty());
}

} // namespace
