/*
 * Feeds hand-built frames straight into CServiceManager::DispatchFrame and checks what becomes of
 * them. A test calls Dispatch, which builds the header from the lengths of its arguments and joins
 * text and binary into one body. The effect then shows in one of two places: in the session's own
 * getters, or in the lists that the recording main window fills. The session and window live for
 * one test, so replies dispatched earlier in a test still count later in it. The port change is
 * the exception to plain calls, since it blocks its caller and one test therefore dispatches it
 * from a second thread.
 */
#include "SessionTestSupport.h"

#include "platform/base/Event.h"
#include "platform/base/Notice.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace session_test;

// Text comes first and binary follows with nothing between them, so only the two lengths in the
// header tell where one ends: "ab" with {1, 2} gives 'a', 'b', 1, 2.
std::vector<uint8_t> Body(const std::string& text, const std::vector<uint8_t>& binary) {
    std::vector<uint8_t> body(text.begin(), text.end());
    body.insert(body.end(), binary.begin(), binary.end());
    return body;
}

// The dispatcher fed directly, as the session thread feeds it, without a site.
class Dispatcher : public ::testing::Test {
protected:
    // Has to run before the first dispatch, because the notices reach the window through these
    // contexts.
    void SetUp() override { contexts.SetMainWindow(&main); }
    // The header's lengths are taken from the arguments and so agree with the body; a test that
    // wants them to disagree must call DispatchFrame itself. A plain literal ends at its first NUL
    // on the way into std::string, so texts with a NUL inside are passed with an explicit length.
    void Dispatch(int32_t code, const std::string& text = {}, const std::vector<uint8_t>& binary = {}) {
        session.DispatchFrame({code, int32_t(text.size()), int32_t(binary.size())}, Body(text, binary));
    }

    // The order of these members counts: they are destroyed in reverse, so the window outlives
    // both the session and the contexts that hold its address.
    RecordingMainWindow main;
    CServiceManager session;
    ScopedSiteContexts contexts;
};

TEST_F(Dispatcher, CameraModeFromTheFirstByte) {
    // The low two bits are the mode and the bits above them the camera: 0x0E is 14 = 3 * 4 + 2, so
    // camera 3 gets mode 2. Likewise 63 = 15 * 4 + 3 is the highest value that still names a
    // camera.
    Dispatch(SVC_SITE_CAMERA_MODE, {}, {0x0E});
    EXPECT_EQ(session.GetCameraMode(3), 2);
    Dispatch(SVC_SITE_CAMERA_MODE_SET_OK, {}, {63});
    EXPECT_EQ(session.GetCameraMode(15), 3);
    // Values outside 0-63 name no camera; an empty body names nothing.
    Dispatch(SVC_SITE_CAMERA_MODE, {}, {64});
    // By the same split 0xFF would be camera 63 with mode 3, far beyond camera 15.
    Dispatch(SVC_SITE_CAMERA_MODE, {}, {0xFF});
    Dispatch(SVC_SITE_CAMERA_MODE, {}, {});
    EXPECT_EQ(session.GetCameraMode(0), 0);
    EXPECT_EQ(session.GetCameraMode(15), 3);
}

TEST_F(Dispatcher, ResultReplies) {
    // With a text present, the binary part becomes the result block as it stands.
    Dispatch(SVC_SITE_RESULT_DATA, "RESULT \"5\"", {9, 8, 7});
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{9, 8, 7}));
    // 652 without text is a failure that leaves the block as it was.
    Dispatch(SVC_SITE_RESULT_DATA, {}, {1, 1});
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{9, 8, 7}));
    // 654 keeps RESULT as a 4-byte block, also when it is 0 (a failure).
    Dispatch(SVC_SITE_RESULT, "RESULT \"0\"");
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{0, 0, 0, 0}));
    // The block holds the number low byte first: 258 = 1 * 256 + 2 gives 2, 1, 0, 0. The length 13
    // takes in the NUL after the 12 characters, which must not disturb the parsing.
    Dispatch(SVC_SITE_RESULT, std::string("RESULT \"258\"\0", 13));
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{2, 1, 0, 0}));
    // Text without a RESULT counts as 0 and still replaces the block; the 2, 1 from the reply
    // before is gone.
    Dispatch(SVC_SITE_RESULT, "not params");
    EXPECT_EQ(session.GetResultBlock(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(Dispatcher, ShortRepliesAreNotReadPastTheirEnd) {
    uint8_t before[16];
    session.GetSiteDateTime(before);
    // One byte short of the 16 that a time needs, so the reply is dropped whole and the time stays
    // as the snapshot has it.
    Dispatch(SVC_SITE_TIME, {}, std::vector<uint8_t>(15, 0xAA));
    uint8_t after[16];
    session.GetSiteDateTime(after);
    EXPECT_EQ(std::memcmp(before, after, 16), 0);
    // Longer than needed is accepted: the first 16 bytes are used, and the last of them,
    // after[15], proves the copy went to its end.
    Dispatch(SVC_SITE_TIME, {}, std::vector<uint8_t>(20, 0xAB));
    session.GetSiteDateTime(after);
    EXPECT_EQ(after[15], 0xAB);

    // Again one byte short, here of 84. Had any of it been copied, caps[0] would be 1.
    Dispatch(SVC_SITE_CAPS, {}, std::vector<uint8_t>(83, 1));
    uint8_t caps[84];
    session.GetSiteCapabilities(caps);
    EXPECT_EQ(caps[0], 0);
    // Nothing is compared after these two; they only have to return although there is no body to
    // read.
    Dispatch(SVC_SITE_1910_REPLY, {}, {});
    Dispatch(SVC_SITE_CAMERA_MODE, {}, {});
}

TEST_F(Dispatcher, TextRepliesEndAtTheFirstNul) {
    // The explicit length 9 carries the NUL and the four bytes behind it into the frame.
    Dispatch(SVC_FILE_QTX_ID, std::string("ID-7\0junk", 9));
    EXPECT_EQ(session.GetQtxId(), "ID-7");
    Dispatch(SVC_SITE_OVERLAY, "TRUE");
    EXPECT_TRUE(session.HasTextOverlay());
    Dispatch(SVC_SITE_OVERLAY_LIVE, std::string("TRUE\0", 5));
    EXPECT_TRUE(session.IsOverlayLiveModeSet());
    // The earlier TRUE is still set at this point, so the false result shows that the whole word
    // is compared, not its first four letters, and that any other text switches the overlay off.
    Dispatch(SVC_SITE_OVERLAY, "TRUEX");
    EXPECT_FALSE(session.HasTextOverlay());
}

TEST_F(Dispatcher, NoticesForTheMainWindow) {
    session.SetSessionIndex(3);
    Dispatch(SVC_SITE_832);
    PostedMessage alive{};
    // A wait of 0 is enough, since the message is posted before Dispatch returns. Its wParam
    // carries the session index set above.
    ASSERT_TRUE(main.WaitForPost(WM_SITE_ALIVE, &alive, 0));
    EXPECT_EQ(alive.wParam, 3u);

    // Text and binary reach the window as one run of bytes, without the border between them.
    Dispatch(SVC_FILE_NOTICE, "ab", {1, 2});
    main.Read([&] { EXPECT_EQ(main.fileNotices, (std::vector<std::vector<uint8_t>>{{'a', 'b', 1, 2}})); });

    EXPECT_FALSE(session.Is833Set());
    Dispatch(SVC_SITE_833);
    EXPECT_TRUE(session.Is833Set());

    // The port change is shown with the session thread held until the person has closed it.
    std::vector<std::pair<std::string, plat::NoticeWait>> notices;
    // This sink returns at once, which counts as the box being closed, so Dispatch comes back by
    // itself. It refers to the local list, so the previous sink must be back in place before that
    // list goes out of scope.
    auto previous = plat::SetNoticeSink([&](plat::NoticeKind, const std::string& text,
                                            plat::NoticeWait wait) { notices.emplace_back(text, wait); });
    Dispatch(SVC_SITE_PORT_CHANGE);
    plat::SetNoticeSink(previous);
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, plat::NoticeWait>>{
                           {"Zuzera Change Port Request", plat::NoticeWait::UntilClosed}}));
}

// The port change holds the session thread while its box is open: until the box is closed, or until
// the session ends meanwhile (its close waits for that thread), and then the box stays open.
TEST_F(Dispatcher, ThePortChangeHoldsTheSessionUntilItsBoxIsClosedOrTheSessionEnds) {
    // The events are held by shared_ptr because the sink keeps its own copy of the Box and may
    // still be using it after the dispatch has returned.
    struct Box {
        std::shared_ptr<plat::Event> shown = std::make_shared<plat::Event>(true, false);
        std::shared_ptr<plat::Event> close = std::make_shared<plat::Event>(true, false);
        std::shared_ptr<plat::Event> closed = std::make_shared<plat::Event>(true, false);
    };
    // Both rounds use the fixture's one session, so the round that ends it comes last.
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "the box is closed");
        const Box box;
        auto previous = plat::SetNoticeSink([box](plat::NoticeKind, const std::string&, plat::NoticeWait) {
            box.shown->Set();
            // Keeps the box open until the test sets close, as a person who has not yet answered
            // would.
            box.close->Wait(plat::kInfinite);
            box.closed->Set();
        });
        plat::Event dispatched(true, false);
        // Dispatch blocks here, so it needs a thread of its own; the test's thread must stay free
        // to close the box or end the session.
        std::thread sessionThread([&] {
            Dispatch(SVC_SITE_PORT_CHANGE);
            dispatched.Set();
        });
        // EXPECT and not ASSERT while the thread runs: an ASSERT would leave the test before the
        // join, and destroying a joinable std::thread terminates the program.
        EXPECT_EQ(box.shown->Wait(30000), plat::kWaitObject0);
        EXPECT_FALSE(dispatched.IsSet()) << "held while the box is open";
        if (sessionEnds) {
            // Nobody has closed the box yet, so only the end of the session can release the held
            // dispatch.
            session.Disconnect(0);
            EXPECT_EQ(dispatched.Wait(30000), plat::kWaitObject0);
            EXPECT_FALSE(box.closed->IsSet()) << "the box stays until it is closed";
        }
        // Needed in both rounds: after a disconnect the sink is still waiting, and it has to
        // finish before the old one is put back.
        box.close->Set();
        // In the round that ends the session this is the second wait for the same event, so it
        // passes at once; the event must stay set after a wait.
        EXPECT_EQ(dispatched.Wait(30000), plat::kWaitObject0);
        EXPECT_EQ(box.closed->Wait(30000), plat::kWaitObject0);
        sessionThread.join();
        plat::SetNoticeSink(previous);
    }
}

TEST_F(Dispatcher, UnknownCodesAndBadLengthsAreDropped) {
    Dispatch(9999, "x", {1});
    // The header promises 10 bytes of text and the body has 5. The frame is dropped whole, so not
    // even "short" is taken as the ID, and the good frame after it still works.
    session.DispatchFrame({SVC_FILE_QTX_ID, 10, 0}, Body("short", {})); // lengths disagree with the body
    EXPECT_EQ(session.GetQtxId(), "");
    Dispatch(SVC_FILE_QTX_ID, "next");
    EXPECT_EQ(session.GetQtxId(), "next");
}

TEST_F(Dispatcher, PtzNoticesReachTheMainWindow) {
    auto u32 = [](uint32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    Dispatch(SVC_PTZ_OUTPUT_STATE, {}, u32(0x8001));
    std::vector<uint8_t> aux = u32(3);
    // One character per bit, the first for bit 0; only '1' sets its bit. '1', '0', '1', 'x' gives
    // 0b0101. The number before them is shown with two digits, so 3 becomes "03".
    aux.insert(aux.end(), {'1', '0', '1', 'x'});
    Dispatch(SVC_PTZ_AUX_STATE, {}, aux);
    std::vector<uint8_t> shortAux = u32(12);
    // A single state character is enough: the bits without one stay 0, giving 0b0001.
    shortAux.push_back('1');
    Dispatch(SVC_PTZ_AUX_STATE, {}, shortAux);
    Dispatch(SVC_PTZ_CHANNEL_PULSE, {}, u32(7));
    Dispatch(SVC_PTZ_OUTPUT_STATE, {}, {1, 2}); // too short: nothing

    std::vector<uint8_t> list = u32(4);
    for (int i = 0; i < 2; ++i) {
        // An entry is 388 bytes: the signed maximum at 0, the command at 4, the caption at 44, the
        // description at 84 and the flag at 384. The zeros it starts with end the shorter texts.
        std::vector<uint8_t> entry(388, 0);
        const int32_t max = i == 0 ? -1 : 9;
        std::memcpy(entry.data(), &max, 4);
        std::memcpy(entry.data() + 4, i == 0 ? "HOME" : "ZOOM", 4);
        std::memset(entry.data() + 44, 'C', 40); // a caption without a NUL is taken whole
        std::memcpy(entry.data() + 84, "desc", 4);
        entry[384] = uint8_t(i);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    // The body is now 4 + 2 * 388 + 100 bytes, which holds two whole entries.
    list.resize(list.size() + 100); // a partial entry at the end is ignored
    Dispatch(SVC_PTZ_AUX_LIST, {}, list);

    main.Read([&] {
        EXPECT_EQ(main.outputStates, std::vector<int32_t>{0x8001});
        // An ASSERT inside the lambda leaves only the lambda, but that is enough to guard the
        // indexing below it.
        ASSERT_EQ(main.auxStates.size(), 2u);
        EXPECT_EQ(main.auxStates[0], (std::pair<uint8_t, std::string>{0b0101, "03"}));
        EXPECT_EQ(main.auxStates[1], (std::pair<uint8_t, std::string>{0b0001, "12"}));
        EXPECT_EQ(main.flashed, std::vector<int32_t>{7});
        ASSERT_EQ(main.auxLists.size(), 1u);
        EXPECT_EQ(main.auxLists[0].first, 4u);
        const auto& items = main.auxLists[0].second;
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].GetParamMax(), -1);
        EXPECT_EQ(items[0].GetCommand(), "HOME");
        EXPECT_EQ(items[0].GetCaption(), std::string(40, 'C'));
        EXPECT_EQ(items[0].GetDescription(), "desc");
        EXPECT_EQ(items[1].GetParamMax(), 9);
        EXPECT_EQ(items[1].GetSecondParamFlag(), 1);
    });
}

TEST_F(Dispatcher, ARefusedCameraControlShowsItsTextInTheWarningWindow) {
    // Only 1 and 2 have a text. Their neighbours 0 and 3 and the largest value check that other
    // reasons stay silent.
    const struct {
        uint32_t reason;
        const char* shown; // null: nothing shown
    } cases[] = {
        {0, nullptr},
        {1, "A user with higher priority status is controlling this camera. Please try again later!"},
        {2, "This camera is controled by some user"},
        {3, nullptr},
        {0xFFFFFFFF, nullptr},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so a warning left by the case before cannot pass for this one.
        main.Read([&] { main.warnings.clear(); });
        std::vector<uint8_t> body(4);
        std::memcpy(body.data(), &c.reason, 4);
        Dispatch(SVC_PTZ_CONTROL_DENIED, {}, body);
        main.Read([&] {
            if (c.shown)
                EXPECT_EQ(main.warnings, std::vector<std::string>{c.shown}) << c.reason;
            else
                EXPECT_TRUE(main.warnings.empty()) << c.reason;
        });
    }
    // A reason cut short is not read past the body.
    Dispatch(SVC_PTZ_CONTROL_DENIED, {}, {2, 0});
    // Padded with zeros, the two bytes would read as reason 2 and show its text. The list was
    // already empty from the last case, so anything in it would come from this frame.
    main.Read([&] { EXPECT_TRUE(main.warnings.empty()); });
}

TEST_F(Dispatcher, AuxCommandListsAreBoundedAndPartialEntriesFillNothing) {
    const size_t entry = CPtzRequestSender::kAuxCommandEntrySize;
    // 4 + 387 bytes: no whole entry, so the window is not told.
    Dispatch(SVC_PTZ_AUX_LIST, {}, std::vector<uint8_t>(4 + entry - 1, 0));
    main.Read([&] { EXPECT_TRUE(main.auxLists.empty()); });
    // A list longer than the window keeps is cut at the named bound.
    std::vector<uint8_t> longList(4 + entry * (CPtzRequestSender::kMaxAuxCommands + 3), 0);
    Dispatch(SVC_PTZ_AUX_LIST, {}, longList);
    main.Read([&] {
        ASSERT_EQ(main.auxLists.size(), 1u);
        // The three surplus entries are cut off and the rest is delivered; a long list is not
        // refused.
        EXPECT_EQ(main.auxLists[0].second.size(), CPtzRequestSender::kMaxAuxCommands);
    });
}

TEST_F(Dispatcher, OutputStateForTheCurrentSiteOnly) {
    CSiteSetupStore store;
    store.m_pSiteInfo = std::make_unique<CSiteInfo>();
    std::strcpy(store.m_pSiteInfo->szAddress, "10.0.0.7");
    contexts.SetCurrentStore(&store);
    std::vector<uint8_t> mask = {5, 0, 0, 0};
    // Differs from the current store's address, so this mask must not reach the window; the same
    // mask passes once the IDs agree.
    session.SetSiteId("10.0.0.8");
    Dispatch(SVC_PTZ_OUTPUT_STATE_SITE, {}, mask);
    session.SetSiteId("10.0.0.7");
    Dispatch(SVC_PTZ_OUTPUT_STATE_SITE, {}, mask);
    // An address that fills its field without a NUL is read within the field.
    std::memset(store.m_pSiteInfo->szAddress, 'A', sizeof store.m_pSiteInfo->szAddress);
    // Lower case against a field full of capitals: the match disregards case. The mask is 6 this
    // time, to tell it from the 5 before.
    session.SetSiteId(std::string(30, 'a'));
    Dispatch(SVC_PTZ_OUTPUT_STATE_SITE, {}, {6, 0, 0, 0});
    main.Read([&] { EXPECT_EQ(main.outputStates, (std::vector<int32_t>{5, 6})); });
}

TEST_F(Dispatcher, LoginRepliesAreKeptAsTheLastLoginReply) {
    // Sent without a body: the frame's own code, 207, is what is kept.
    Dispatch(SVC_LOGIN_REFUSED2);
    EXPECT_EQ(session.GetLoginReplyCode(), 207);
}

} // namespace
