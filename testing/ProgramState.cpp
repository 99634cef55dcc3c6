#include "testing/ProgramState.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

namespace testing_support {
namespace {

class ResetListener : public ::testing::EmptyTestEventListener {
public:
    void Add(std::function<void()> reset) {
        std::lock_guard lock(m_lock);
        m_resets.push_back(std::move(reset));
    }
    // Before the fixture is made and after it is gone.
    void OnTestStart(const ::testing::TestInfo&) override { ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ResetAll(); }

private:
    void ResetAll() {
        std::lock_guard lock(m_lock);
        for (const auto& reset : m_resets)
            reset();
    }
    std::mutex m_lock;
    std::vector<std::function<void()>> m_resets;
};

} // namespace

bool ResetBetweenTests(std::function<void()> reset) {
    // Made at the first registration (during the program's static initialisation, before the
    // tests run); the test program's listeners own it from then on.
    static ResetListener* listener = [] {
        auto* made = new ResetListener;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    listener->Add(std::move(reset));
    return true;
}

} // namespace testing_support
