// A notice given by text id: the words the program's text source makes of it, and what is told
// without one.
#include "platform/base/Notice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace plat;

namespace {

// A source over a small table, filling each "%s" in turn.
std::string FromTable(uint32_t id, const std::vector<std::string>& values) {
    static const std::map<uint32_t, std::string> kTable = {
        {100, "%s is %s"}, {101, "nothing to fill"}, {200, "a pipe"}};
    const auto found = kTable.find(id);
    if (found == kTable.end())
        return {};
    std::string text = found->second;
    for (const std::string& value : values)
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, value);
    return text;
}

// Installs a source and a sink for the life of the object, and gives back the ones before.
class NoticeWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSink = SetNoticeSink(
            PlainNoticeSink([this](NoticeKind, const std::string& text) { told.push_back(text); }));
    }
    void TearDown() override {
        SetNoticeTextSource(std::move(m_previousSource));
        SetNoticeSink(std::move(m_previousSink));
    }
    void UseSource(NoticeTextSource source) { m_previousSource = SetNoticeTextSource(std::move(source)); }

    std::vector<std::string> told;

private:
    NoticeSink m_previousSink;
    NoticeTextSource m_previousSource;
};

TEST_F(NoticeWordsTest, ANoticeByTextIdIsToldInTheSourcesWordsOrAsItStandsWithoutThem) {
    const struct {
        const char* what;
        bool withSource;
        NoticeText text;
        std::string words;
    } cases[] = {
        {"the table's text, a word of the table among the values",
         true,
         {100, {std::string("/a/settings.reg"), NoticeWordId{200}}},
         "/a/settings.reg is a pipe"},
        {"a text without places", true, {101, {}}, "nothing to fill"},
        {"an id the table lacks: nothing told is lost",
         true,
         {999, {std::string("/a/b"), NoticeWordId{200}}},
         "text 999: /a/b; a pipe"},
        {"a word the table lacks", true, {100, {std::string("/a/b"), NoticeWordId{998}}}, "/a/b is word 998"},
        {"no source", false, {100, {std::string("/a/b"), NoticeWordId{200}}}, "text 100: /a/b; word 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseSource(c.withSource ? NoticeTextSource(&FromTable) : NoticeTextSource());
        told.clear();
        Notify(NoticeKind::Error, c.text);
        EXPECT_EQ(NoticeWords(c.text), c.words);
        EXPECT_EQ(told, std::vector<std::string>{c.words});
    }
}

} // namespace
