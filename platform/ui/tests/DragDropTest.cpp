// Drag and drop between the program's windows: a camera number dragged from one window and
// dropped on another, a target that refuses or a drag cancelled by Escape, registration, and
// drops that come from outside (another type, another process) refused before the target hears
// them. Also the memory blocks and the memory file the data travels in.
#include "platform/ui/DragDrop.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drop target in the shape the camera drop target has: it keeps the last point and the
// dropped text, and answers a fixed effect while the mouse is over it.
class RecordingTarget : public IDropTarget {
public:
    DWORD answer = DROPEFFECT_COPY;
    int enters = 0, overs = 0, leaves = 0, drops = 0;
    POINTL last{0, 0};
    std::string text;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object || (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDropTarget)))
            return E_FAIL;
        AddRef();
        *object = this;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // its owner deletes it
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        if (!data)
            return E_FAIL;
        ++enters;
        last = point;
        *effect = answer;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL point, DWORD* effect) override {
        ++overs;
        last = point;
        *effect = answer;
        return S_OK;
    }
    HRESULT DragLeave() override {
        ++leaves;
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        ++drops;
        last = point;
        *effect = DROPEFFECT_COPY;
        FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        const HRESULT hr = data->GetData(&format, &medium);
        if (FAILED(hr))
            return hr;
        const auto* p = static_cast<const char*>(GlobalLock(medium.hGlobal));
        text.assign(p, strnlen(p, GlobalSize(medium.hGlobal)));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return S_OK;
    }
    ULONG refs = 1;
};

// The data source of a camera drag: the item data as decimal text in a shared memory file.
COleDataSource* CameraSource(const char* text) {
    CSharedFile file(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    file.Write(text, static_cast<UINT>(std::strlen(text)));
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, file.Detach());
    return source;
}

class DragDropTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(
            tree.Create(nullptr, "cameras", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        ASSERT_TRUE(
            video.Create(nullptr, "video", WS_POPUP | WS_VISIBLE, CRect(300, 0, 600, 200), nullptr, 0));
        ASSERT_EQ(RegisterDragDrop(video.m_hWnd, &target), S_OK);
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        RevokeDragDrop(video.m_hWnd);
        video.DestroyWindow();
        tree.DestroyWindow();
        UiTest::TearDown();
    }
    // A point of the video window, in the tree window's coordinates (where the drag's mouse is).
    CPoint OverVideo(CPoint inVideo) {
        video.ClientToScreen(&inVideo);
        tree.ScreenToClient(&inVideo);
        return inVideo;
    }
    // Drags from the tree to the video window and releases there (or presses Escape first).
    DROPEFFECT Drag(COleDataSource* source, bool escape = false) {
        testing_ui::QueueMouseMove(tree, CPoint(100, 100));
        testing_ui::QueueMouseMove(tree, OverVideo(CPoint(40, 50)));
        testing_ui::QueueMouseMove(tree, OverVideo(CPoint(60, 70)));
        if (escape)
            testing_ui::QueueKey(tree, Qt::Key_Escape);
        testing_ui::QueueMouseRelease(tree, OverVideo(CPoint(60, 70)));
        const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        // The release queued after an Escape is delivered once the loop is gone.
        testing_ui::ProcessEvents();
        return effect;
    }
    CWnd tree;
    CWnd video;
    RecordingTarget target;
};

TEST_F(DragDropTest, CameraDraggedFromOneWindowIsDroppedOnAnother) {
    COleDataSource* source = CameraSource("3005");
    EXPECT_EQ(Drag(source), DROPEFFECT_COPY);
    source->InternalRelease();
    EXPECT_EQ(target.text, "3005") << "the text and nothing of the zero-filled rest";
    EXPECT_EQ(target.enters, 1);
    EXPECT_GE(target.overs, 1);
    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.leaves, 0);
    CPoint drop(60, 70);
    video.ClientToScreen(&drop);
    EXPECT_EQ(target.last.x, drop.x) << "points come in screen coordinates";
    EXPECT_EQ(target.last.y, drop.y);
}

TEST_F(DragDropTest, RefusedOrCancelledDragDropsNothing) {
    const struct {
        const char* what;
        DWORD answer;
        bool escape;
    } cases[] = {
        {"target answers none", DROPEFFECT_NONE, false},
        {"Escape pressed", DROPEFFECT_COPY, true},
    };
    for (const auto& c : cases) {
        target = RecordingTarget{};
        target.answer = c.answer;
        COleDataSource* source = CameraSource("3005");
        EXPECT_EQ(Drag(source, c.escape), DROPEFFECT_NONE) << c.what;
        source->InternalRelease();
        EXPECT_EQ(target.enters, 1) << c.what;
        EXPECT_EQ(target.leaves, 1) << c.what;
        EXPECT_EQ(target.drops, 0) << c.what;
    }
}

TEST_F(DragDropTest, RegistrationByWindow) {
    RecordingTarget other;
    EXPECT_EQ(RegisterDragDrop(video.m_hWnd, &other), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(video.m_hWnd, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(nullptr, &other), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(target.refs, 2u) << "the registration holds a reference";
    ASSERT_EQ(RevokeDragDrop(video.m_hWnd), S_OK);
    EXPECT_EQ(target.refs, 1u);
    EXPECT_EQ(RevokeDragDrop(video.m_hWnd), DRAGDROP_E_NOTREGISTERED);

    COleDataSource* source = CameraSource("3005");
    EXPECT_EQ(Drag(source), DROPEFFECT_NONE) << "a revoked window takes no drop";
    source->InternalRelease();
    EXPECT_EQ(target.enters, 0);

    // A registered window that goes lets its target go.
    CWnd gone;
    ASSERT_TRUE(gone.Create(nullptr, "gone", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_EQ(RegisterDragDrop(gone.m_hWnd, &other), S_OK);
    gone.DestroyWindow();
    testing_ui::ProcessEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(other.refs, 1u);
}

TEST_F(DragDropTest, DropsFromOutsideAreRefusedBeforeTheTargetHearsThem) {
    COleDataSource* source = CameraSource("3005");
    std::unique_ptr<QMimeData> ours(source->MakeMimeData());
    source->InternalRelease();
    const QByteArray genuine = ours->data(ui::kDragMimeType);

    auto otherProcess = std::make_unique<QMimeData>();
    QByteArray stamped = genuine;
    stamped[0] = static_cast<char>(stamped[0] ^ 0x5A); // another process id
    otherProcess->setData(ui::kDragMimeType, stamped);
    auto otherRun = std::make_unique<QMimeData>();
    QByteArray token = genuine;
    token[8] = static_cast<char>(token[8] ^ 0x01); // the same id, another run's token
    otherRun->setData(ui::kDragMimeType, token);
    auto plainText = std::make_unique<QMimeData>();
    plainText->setText("3005");
    auto cut = std::make_unique<QMimeData>();
    cut->setData(ui::kDragMimeType, genuine.left(genuine.size() - 1)); // a format longer than the bytes

    const struct {
        const char* what;
        const QMimeData* mime;
        bool accepted;
    } cases[] = {
        {"text from another program", plainText.get(), false},
        {"our type from another process", otherProcess.get(), false},
        {"our type from an earlier run", otherRun.get(), false},
        {"our type cut short", cut.get(), false},
        {"our own data", ours.get(), true},
    };
    QWidget* w = video.GetWidget();
    const QPointF at(40, 50);
    for (const auto& c : cases) {
        target = RecordingTarget{};
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, c.mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, c.mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << c.what;
        EXPECT_EQ(target.enters, c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(target.drops, c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(target.text, c.accepted ? "3005" : "") << c.what;
    }
}

TEST(GlobalMemoryTest, SharedFileGrowsInStepsAndHandsItsBlockOver) {
    CSharedFile file(GMEM_DDESHARE | GMEM_MOVEABLE, 4096);
    EXPECT_EQ(file.Detach(), nullptr) << "nothing written, no block";
    ASSERT_TRUE(file.Write("3005", 4));
    HGLOBAL block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4096u);
    const auto* p = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(p, 5), std::string("3005\0", 5));
    EXPECT_EQ(p[4095], 0);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr) << "a freed block is not followed";
    EXPECT_EQ(GlobalSize(block), 0u);

    std::vector<char> big(5000, 'x');
    CSharedFile grown(GMEM_MOVEABLE, 4096);
    ASSERT_TRUE(grown.Write(big.data(), 3000));
    ASSERT_TRUE(grown.Write(big.data(), 2000));
    EXPECT_EQ(grown.GetLength(), 5000u);
    HGLOBAL two = grown.Detach();
    EXPECT_EQ(GlobalSize(two), 8192u);
    GlobalFree(two);
}

} // namespace
