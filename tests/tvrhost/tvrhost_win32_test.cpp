// tvrhost end to end (tvrhost_fixture.h) where the Windows build differs: it has no page server.
#include <gtest/gtest.h>

#include "tvrhost_fixture.h"

namespace tvrhost_test {
namespace {

TEST_F(TvrhostTest, ServeSaysItIsNotAvailableOnWindows) {
    samplePlan();
    Outcome run = tvrhost({"--serve", "-o", "out.dxf", "plan.dxf"}, "tvr\n");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.err,
              "tvrhost: --serve is not available in the Windows build: the page is served by the "
              "Linux build only\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.dxf"));
}

}  // namespace
}  // namespace tvrhost_test
