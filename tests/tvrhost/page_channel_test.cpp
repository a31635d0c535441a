// The page's channel to the command thread: the drawing's DXF bytes are written on the command
// thread, only when a request asks for them, and once per revision of the drawing.
#include "page_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace tvrhost {
namespace {

using namespace std::chrono_literals;

TEST(PageChannelTest, WritesTheDrawingOnTheCommandThreadOnlyWhenAskedOncePerRevision) {
    PageChannel channel;
    std::thread::id commandThread;
    int version = 1;  // the drawing: a line "change" changes it; the third cannot be written
    int written = 0;
    channel.setPublisher([&](PageState& state) {
        if (state.revision != static_cast<std::uint64_t>(version)) {
            state.drawing = nullptr;
            state.revision = static_cast<std::uint64_t>(version);
        }
    });
    channel.setCopier([&]() -> standin::Result<std::string> {
        EXPECT_EQ(std::this_thread::get_id(), commandThread);
        ++written;
        if (version == 3) return standin::Failure{"disk full"};
        return "drawing " + std::to_string(version);
    });
    std::thread command([&] {
        commandThread = std::this_thread::get_id();
        while (std::optional<std::string> line = channel.next()) {
            if (*line == "change") ++version;
        }
    });

    standin::Result<PageChannel::Copy> first = channel.drawing(10s);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first->bytes, "drawing 1");
    EXPECT_EQ(first->revision, 1u);
    standin::Result<PageChannel::Copy> again = channel.drawing(10s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, first->bytes);
    EXPECT_EQ(written, 1);

    PageState after;
    ASSERT_EQ(channel.send("change", 10s, after), PageChannel::Sent::Answered);
    EXPECT_EQ(after.revision, 2u);
    EXPECT_EQ(written, 1) << "a change alone writes nothing";
    standin::Result<PageChannel::Copy> second = channel.drawing(10s);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second->bytes, "drawing 2");
    EXPECT_EQ(second->revision, 2u);
    EXPECT_EQ(written, 2);

    ASSERT_EQ(channel.send("change", 10s, after), PageChannel::Sent::Answered);
    standin::Result<PageChannel::Copy> failed = channel.drawing(10s);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the drawing cannot be written as it is now: disk full");
    // The channel still answers lines.
    EXPECT_EQ(channel.send("list", 10s, after), PageChannel::Sent::Answered);

    channel.close();
    command.join();
    standin::Result<PageChannel::Copy> stopped = channel.drawing(10s);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "tvrhost has stopped");
}

}  // namespace
}  // namespace tvrhost
