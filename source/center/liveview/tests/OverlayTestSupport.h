// The overlay renderer's test fixture: a fresh renderer on a fresh station root for every test.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlayForTests(); }
    void TearDown() override { ResetOverlayForTests(); }

    static void SetVideoMemory(DWORD bytes) {
        ASSERT_EQ(plat::Settings::SetDword(plat::Hive::LocalMachine, kOverlaySettingsKey,
                                           kOverlayVideoMemoryValue, bytes),
                  plat::kRegOk);
    }

    testing_support::TempStation m_station;
};
