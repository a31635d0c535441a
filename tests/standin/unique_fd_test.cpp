// The file descriptor owner closes exactly once, whichever owner ends up holding it.
#include <gtest/gtest.h>

#if defined(_WIN32)
namespace {

TEST(UniqueFd, ClosesOnceWhereverItWasMoved) {
    GTEST_SKIP() << "UniqueFd owns a POSIX file descriptor; the Windows build has none to own";
}

}  // namespace
#else
#include <fcntl.h>

#include "standin/unique_fd.h"

namespace {

// F_GETFD only reads the descriptor's flags, so the test changes nothing; it fails with -1 once
// the descriptor is closed.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhereverItWasMoved) {
    int raw = -1;
    {
        standin::UniqueFd first(open("/dev/null", O_RDONLY | O_CLOEXEC));
        raw = first.get();
        ASSERT_TRUE(first);
        // A move empties the source. Otherwise both destructors would close the same number, and
        // the second could hit a descriptor opened since.
        standin::UniqueFd second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), raw);
        standin::UniqueFd third;
        third = std::move(second);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw)) << "the last owner closed it";

    standin::UniqueFd failed(open("/no/such/file", O_RDONLY));
    EXPECT_FALSE(failed);
    // Closing an owner that holds nothing succeeds and does nothing.
    EXPECT_EQ(failed.close(), 0);

    standin::UniqueFd early(open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = early.get();
    EXPECT_EQ(early.close(), 0);
    // Empty after an explicit close, so the destructor has nothing left to close.
    EXPECT_FALSE(early);
    EXPECT_FALSE(isOpen(raw));
}

}  // namespace
#endif
