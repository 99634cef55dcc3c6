// Every window of the client as a person sees it: each template's window is opened, checked by the
// layout check and written to the gallery; and every template of the client's folders has its row.
#include "source/center/app/tests/LayoutRows.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

namespace {

const std::vector<testing_ui::WindowRow>& Rows() {
    static const std::vector<testing_ui::WindowRow> rows = [] {
        std::vector<testing_ui::WindowRow> all;
        for (auto part : {dizude_layout::SetupRows, dizude_layout::ToolRows, dizude_layout::ClientRows}) {
            std::vector<testing_ui::WindowRow> some = part();
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }();
    return rows;
}

class ClientWindowLayout : public testing_ui::UiTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ClientWindowLayout, LaidOutAsItsTemplateDraws) {
    testing_ui::CheckWindow("dizude", Rows()[GetParam()], prompter);
}

INSTANTIATE_TEST_SUITE_P(Every, ClientWindowLayout, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testing_ui::RowNames(Rows())[info.param];
                         });

TEST(ClientWindowTable, EveryTemplateHasARow) {
    constexpr const char* kFolders[] = {"source/center"};
    testing_ui::ExpectEveryTemplateHasRow(kFolders, Rows());
}

} // namespace
