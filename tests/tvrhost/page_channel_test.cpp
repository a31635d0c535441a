// The page's channel to the command thread: the drawing's DXF bytes are written on the command
// thread, only when a request asks for them, and once per revision of the drawing; the server
// learns through its watcher when what it waits for has come; drag samples are points that only
// a drag takes; a command for the page waits for the Command: prompt. The drawing's bytes sent
// in the viewer's form are told as sent in spans whole pages can go by.
#include "page_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tvrhost {
namespace {

using namespace std::chrono_literals;

// The server's side as the web server uses it: it never waits on the channel, but looks again
// each time the watcher calls. look() returns what is awaited, or nothing yet; so does await()
// when the watcher falls silent.
class Waiter {
  public:
    explicit Waiter(PageChannel& channel) : channel_(channel) {
        channel.setWatcher([this] {
            std::lock_guard lock(mutex_);
            ++news_;
            changed_.notify_all();
        });
    }
    ~Waiter() { channel_.setWatcher(nullptr); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    template <typename Look>
    auto await(Look look) -> decltype(look()) {
        std::unique_lock lock(mutex_);
        for (;;) {
            const int seen = news_;
            lock.unlock();
            if (auto found = look()) return found;
            lock.lock();
            if (!changed_.wait_for(lock, 10s, [&] { return news_ != seen; })) {
                ADD_FAILURE() << "the watcher was not called";
                return {};
            }
        }
    }

  private:
    PageChannel& channel_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int news_ = 0;
};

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
    channel.setCopier([&]() -> standin::Result<tvrhost::DrawingBytes> {
        EXPECT_EQ(std::this_thread::get_id(), commandThread);
        ++written;
        if (version == 3) return standin::Failure{"disk full"};
        return tvrhost::DrawingBytes::of("drawing " + std::to_string(version));
    });
    Waiter server(channel);
    const auto drawing = [&] {
        const std::uint64_t attempt = channel.askForDrawing();
        return server.await([&] { return channel.drawingCopy(attempt); }).value();
    };
    const auto send = [&](const std::string& line) {
        std::uint64_t asked = 0;
        EXPECT_EQ(channel.send(line, asked), PageChannel::Sent::Queued);
        return server.await([&] { return channel.answer(asked); }).value();
    };
    std::promise<void> release;  // ends a line "hold", which keeps the host from asking again
    std::thread command([&, held = release.get_future()] {
        commandThread = std::this_thread::get_id();
        while (std::optional<std::string> line = channel.next()) {
            if (*line == "change") ++version;
            if (*line == "hold") held.wait();
        }
    });

    standin::Result<PageChannel::Copy> first = drawing();
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->bytes->joined(), "drawing 1");
    EXPECT_EQ(first->revision, 1u);
    standin::Result<PageChannel::Copy> again = drawing();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, first->bytes);
    EXPECT_EQ(written, 1);

    PageState after = send("change");
    EXPECT_EQ(after.revision, 2u);
    EXPECT_EQ(written, 1) << "a change alone writes nothing";
    standin::Result<PageChannel::Copy> second = drawing();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->bytes->joined(), "drawing 2");
    EXPECT_EQ(second->revision, 2u);
    EXPECT_EQ(written, 2);

    send("change");
    standin::Result<PageChannel::Copy> failed = drawing();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the drawing cannot be written as it is now: disk full");
    // The channel still answers lines.
    EXPECT_EQ(send("list").revision, 3u);

    std::uint64_t asked = 0;
    std::uint64_t refused = 0;
    ASSERT_EQ(channel.send("hold", asked), PageChannel::Sent::Queued);
    EXPECT_EQ(channel.send("list", refused), PageChannel::Sent::Busy) << "one line at a time";
    channel.close();
    release.set_value();
    command.join();
    EXPECT_EQ(server.await([&] { return channel.answer(asked); }).value().asking, Asking::Stopped);
    EXPECT_EQ(channel.send("list", asked), PageChannel::Sent::Stopped);
    standin::Result<PageChannel::Copy> stopped = drawing();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "tvrhost has stopped");
}

// A drawing sent without some of its records is pieces lying apart, mostly smaller than a page:
// the bytes sent in the viewer's form are told as spans that take in the records left out
// between the pieces, so that whole pages can go.
TEST(DrawingBytesTest, TellsTheViewerPartsSentAsSpansOverTheRecordsLeftOut) {
    const std::string line = "  0\nLINE\n  8\n0\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n";
    std::string document = "  0\nSECTION\n  2\nENTITIES\n";
    std::vector<std::pair<std::size_t, std::size_t>> kept = {{0, document.size()}};
    for (int i = 0; document.size() < (std::size_t{3} << 20); ++i) {
        document += line;
        const std::string text = "  0\nTEXT\n  8\n0\n  1\nK" + std::to_string(i) + "\n";
        kept.emplace_back(document.size(), document.size() + text.size());
        document += text;
    }
    const std::string end = "  0\nENDSEC\n  0\nEOF\n";
    kept.emplace_back(document.size(), document.size() + end.size());
    document += end;

    std::vector<std::pair<std::size_t, std::size_t>> told;
    DrawingBytes bytes;
    for (const auto& [begin, finish] : kept) {
        bytes.pieces.push_back(std::string_view(document).substr(begin, finish - begin));
    }
    bytes.sent = [&](std::string_view part) {
        const auto begin = static_cast<std::size_t>(part.data() - document.data());
        told.emplace_back(begin, begin + part.size());
    };
    const std::function<std::string_view()> parts = bytes.viewerParts();
    std::size_t sent = 0;
    for (std::string_view part = parts(); !part.empty(); part = parts()) sent += part.size();
    EXPECT_EQ(sent, bytes.size());

    // In order, one after the other, from the first byte to the last, each a page or more but
    // the last.
    ASSERT_GT(told.size(), 1u);
    std::size_t next = 0;
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].first, next) << i;
        if (i + 1 < told.size()) {
            EXPECT_GE(told[i].second - told[i].first, std::size_t{1} << 16) << i;
        }
        next = told[i].second;
    }
    EXPECT_EQ(next, document.size());
}

TEST(PageChannelTest, DragSamplesArePointsThatOnlyADragTakes) {
    PageChannel channel;
    std::vector<std::string> read;  // what the command thread took, in order
    std::thread command([&] {
        // A drag between "drag" and "end", as PageInput asks for its samples.
        bool dragging = false;
        for (;;) {
            if (dragging) {
                if (std::optional<standin::InputEvent> move = channel.nextMove()) {
                    read.push_back("move " + std::to_string(move->point.x) + "," +
                                   std::to_string(move->point.y));
                    continue;
                }
            }
            std::optional<std::string> line = channel.next();
            if (!line) return;
            read.push_back(*line);
            dragging = *line == "drag" || (dragging && *line != "end");
        }
    });
    Waiter server(channel);
    // Sends one line or sample and waits for the host to ask again.
    const auto answered = [&](auto send) {
        std::uint64_t asked = 0;
        EXPECT_EQ(send(asked), PageChannel::Sent::Queued);
        return server.await([&] { return channel.answer(asked); }).has_value();
    };
    const auto line = [&](const char* text) {
        return answered([&](std::uint64_t& asked) { return channel.send(text, asked); });
    };
    const auto move = [&](double x, double y) {
        return answered([&](std::uint64_t& asked) { return channel.sendMove({x, y, 0}, asked); });
    };
    EXPECT_TRUE(move(1, 2)) << "a sample outside a drag is answered";
    EXPECT_TRUE(line("drag"));
    EXPECT_TRUE(move(3.25, -4));
    EXPECT_TRUE(line("move 5,6"));
    EXPECT_TRUE(line("end"));
    channel.close();
    command.join();
    EXPECT_EQ(read, (std::vector<std::string>{"drag", "move 3.250000,-4.000000",
                                              "move 5.000000,6.000000", "end"}));
}

// A command sent for the page (open, for a dropped drawing) is queued only while the host waits
// at "Command: ": at a prompt of a running command it would be taken as the answer.
TEST(PageChannelTest, ACommandIsNotTakenAsTheAnswerToAPrompt) {
    PageChannel channel;
    std::uint64_t asked = 0;
    channel.setAsking(Asking::Pick, "Select objects: ");
    EXPECT_EQ(channel.sendCommand("open a.dxf", asked), PageChannel::Sent::Busy);
    channel.setAsking(Asking::Command, "");
    EXPECT_EQ(channel.sendCommand("open a.dxf", asked), PageChannel::Sent::Queued);
    EXPECT_EQ(channel.sendCommand("open b.dxf", asked), PageChannel::Sent::Busy);
    EXPECT_EQ(channel.next(), "open a.dxf");
    channel.close();
}

}  // namespace
}  // namespace tvrhost
