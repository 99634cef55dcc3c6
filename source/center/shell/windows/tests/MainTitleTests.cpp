// The main window's title as it is shown and kept in data\PID.dat, where the station's other
// programs read it to find the window: the product title of the skin record, or of the default
// skin while the start-up has made no skin record yet, never an empty title.
#include "source/center/shell/windows/MainTitle.h"

#include "platform/ui/LocalMessageLink.h"
#include "source/center/look/SkinInfo.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using testing_support::TempStation;

// The window as the title part sees it: it shows what it is given and has no handle yet, so no
// listener is made.
class TitleWindow : public CMainTitle::Window {
public:
    std::string shown = "<none>";

    void ShowTitle(const std::string& title) override { shown = title; }
    HWND Handle() override { return nullptr; }
    bool IsRunFromCd() override { return false; }
    std::unique_ptr<ui::LocalMessageLink> MakeListener(const std::string& title) override {
        return std::make_unique<ui::LocalMessageLink>(title, std::initializer_list<UINT>{});
    }
    void ArmTimer(UINT_PTR, uint32_t) override {}
    void StopTimer(UINT_PTR) override {}
    void RunCommand(int) override {}
    SiteHandle CurrentSite() override { return {}; }
    bool MakeSiteCurrent(int) override { return false; }
};

class MainTitleTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories(station.Root() / "data");
    }
    void TearDown() override {
        g_pSkinInfo = nullptr;
        UiTest::TearDown();
    }

    TempStation station;
};

TEST_F(MainTitleTest, TheTitleIsTheSkinRecordsOrTheDefaultSkinsBeforeOneExists) {
    struct Case {
        int oem; // -1: no skin record yet
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {-1, "", "Pentrix Dizude"},
        {-1, "Harbour Gate", "Pentrix Dizude - Harbour Gate"},
        {0, "", "Pentrix Dizude"},
        {203, "Harbour Gate", nullptr}, // the variant's own title
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSkinInfo> skin = c.oem >= 0 ? CreateSkinInfo(c.oem) : nullptr;
        g_pSkinInfo = skin.get();
        const std::string expected =
            c.title ? std::string(c.title) : skin->GetProductTitle() + " - " + std::string(c.text);
        TitleWindow window;
        CMainTitle title(window);
        title.Set(c.text);
        EXPECT_EQ(window.shown, expected) << c.oem << " " << c.text;
        EXPECT_EQ(TempStation::ReadFile(station.Root() / "data" / "PID.dat"), expected + '\0')
            << c.oem << " " << c.text;
        g_pSkinInfo = nullptr;
    }
}

} // namespace
