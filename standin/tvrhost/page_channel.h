// The channel between the page (requests on the web server's thread) and the host's command
// thread when tvrhost serves a drawing. The page sends the lines a person would type at the
// terminal; the command thread reads them as its input stream (lines()), so the commands, the
// answers, their checks and the host's messages are the terminal's own.
//
// Each time the command thread is about to wait for the next line, it publishes a PageState
// (what is asked, the output so far, the label being dragged, the drawing's revision) through the
// publisher it was given; the request that sent a line is answered once the host asks again, with
// that state. One line is in flight at a time: a second one is refused while the first runs.
// The server never waits on the channel: it learns through its watcher when to look again.
//
// The drawing as a DXF file (for the page and its Download link) is made only when a request
// asks for it, by the command thread while it waits for a line (only that thread reads the
// database), and kept until the drawing changes: a large drawing takes tens of milliseconds to
// write, which every change would otherwise spend before its answer. It is kept as pieces that
// view the drawing's own bytes (DrawingBytes), never as a second copy of a large drawing.
//
// During a drag, the page sends the mouse's moves as drag samples, points rather than lines
// (sendMove); PageInput takes them, and move lines typed during a drag, straight from the
// channel, so the output shows no line for them, as a CAD program shows none for the mouse
// moving. A sample that comes when no drag asks for one is dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "arx/ge.h"
#include "console_input.h"
#include "dragged_label.h"
#include "standin/result.h"
#include "standin/user_input.h"

namespace tvrhost {

// Question: the host asks a yes-or-no question (prompt), as at start about an earlier session's
// unsaved work.
enum class Asking { Command, Pick, Drag, Question, Stopped };

// What one revision of the drawing changed from the one before: the labels it shows anew
// (placed, or brought back by a redo) as a DXF file of their own (dxf::writeAddedLabels, in the
// form the page's viewer reads: dxf::utf8DrawingOf) with the JSON array of their outlines, and
// the JSON array of the handles of the labels it no longer shows (undone), so that a page
// showing the revision before draws or hides only those.
struct DrawingChange {
    std::uint64_t revision = 0;
    std::shared_ptr<const std::string> dxf;
    std::shared_ptr<const std::string> labels;
    std::shared_ptr<const std::string> removed;
};

// The drawing's DXF bytes: pieces in order, valid while `owner` lives. `sent`, when set, is told
// of each part once it has gone out, so that bytes mapped from the file need not stay in memory.
struct DrawingBytes {
    std::vector<std::string_view> pieces;
    std::shared_ptr<const void> owner;
    std::function<void(std::string_view)> sent;

    // One piece that owns its text.
    static DrawingBytes of(std::string text);
    std::size_t size() const;
    std::string joined() const;
    // The drawing as the page's viewer reads it (dxf::Utf8Drawing: its texts in UTF-8 as the
    // host reads and draws them), made from the pieces a part at a time: each call gives the
    // next part, valid until the next call, and the empty part at the end; `sent` is told of the
    // pieces' bytes it is done with. The pieces must stay valid meanwhile.
    std::function<std::string_view()> viewerParts() const;
};

// The pick regions of the labels a pick by point can hit, in the binary form of
// label_regions.h: those of the file's own labels, which never change, and those of the labels
// added since (placed, or brought back by a redo), in drawing order.
struct LabelRegions {
    std::shared_ptr<const std::string> file;
    std::shared_ptr<const std::string> added;
};

struct PlainLines;  // plain_lines.h

struct PageState {
    Asking asking = Asking::Command;
    std::string prompt;                   // the module's pick prompt or the host's question, UTF-8
    std::string output;                   // the host's output, the last part of it when long
    std::uint64_t outputStart = 0;        // where output starts in everything printed since start
    std::optional<DraggedLabel> dragged;  // the label being dragged
    std::uint64_t revision = 0;           // changes whenever the drawing does
    bool modified = false;                // unsaved changes
    bool canUndo = false;                 // a step to undo
    bool canRedo = false;                 // a step to redo
    std::shared_ptr<const DrawingBytes> drawing;  // the drawing as DXF bytes, once asked for
    LabelRegions labels;
    std::shared_ptr<const PlainLines> lines;  // the file's plain lines, which never change
    // The last few revisions' changes, oldest first; a revision whose change could not be
    // written has none (the page reads the whole drawing again).
    std::shared_ptr<const std::vector<DrawingChange>> changes;
    // Which drawing is open: a number that changes whenever tvrhost switches to another (open),
    // its full path and the output drawing (empty when there is none), UTF-8.
    std::uint64_t drawingId = 0;
    std::string drawingPath;
    std::string outputDrawing;

    std::uint64_t outputEnd() const { return outputStart + output.size(); }
    // Appends printed text, keeping at most limit bytes.
    void appendOutput(const std::string& text, std::size_t limit = 1 << 20);
};

class PageChannel {
  public:
    using Publisher = std::function<void(PageState&)>;

    PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    // ----- the web server's side: nothing here waits -----
    // Called whenever what a request may be waiting for has come: the host asks again, a copy
    // of the drawing is made or cannot be, the channel closes. It runs on the thread that made
    // the change, with the channel locked, so it must only pass the news on (to the server's
    // own thread) and never call back into the channel; nullptr stops the calls.
    void setWatcher(std::function<void()> watcher);
    enum class Sent { Queued, Busy, Stopped };
    // Queues one line unless one is in flight; `asked` is then what answer() takes.
    Sent send(const std::string& line, std::uint64_t& asked);
    // As send, only while the host waits at "Command: " (else Busy): a command that must not
    // be taken as the answer to a running command's prompt.
    Sent sendCommand(const std::string& line, std::uint64_t& asked);
    // As send, with a drag sample: the cursor at the point.
    Sent sendMove(const AcGePoint3d& point, std::uint64_t& asked);
    // The state once the host asks again after the line sent at `asked`; nothing before.
    std::optional<PageState> answer(std::uint64_t asked) const;
    PageState state() const;
    // The drawing as DXF bytes and the revision they are. askForDrawing() has the command thread
    // make them when this revision's are not made yet, and returns the attempt that
    // drawingCopy() takes; drawingCopy() gives them, or why they cannot be made, once known.
    struct Copy {
        std::shared_ptr<const DrawingBytes> bytes;
        std::uint64_t revision = 0;
        std::string path;  // the drawing's own (PageState::drawingPath)
    };
    std::uint64_t askForDrawing();
    std::optional<standin::Result<Copy>> drawingCopy(std::uint64_t attempt) const;
    // A file the page uploaded, which the command thread opens next: takeUpload() tells the
    // command thread so, once, and `open` removes it again if it does not open it.
    void markUpload(const std::string& path);
    bool takeUpload(const std::string& path);
    // Ctrl-C: cancels the running command; at "Command: " asks to quit (the terminal's quit).
    void interrupt();
    // The end of the input: the host finishes its session.
    void close();

    // ----- the command thread's side -----
    std::istream& lines() { return stream_; }
    // Called on the command thread whenever it is about to wait for a line.
    void setPublisher(Publisher publisher) { publisher_ = std::move(publisher); }
    // Writes the drawing as DXF bytes, on the command thread, when a request asks for them.
    void setCopier(std::function<standin::Result<DrawingBytes>()> copier) {
        copier_ = std::move(copier);
    }
    void setAsking(Asking asking, const std::string& prompt);
    // Waits for the next line; nothing once closed.
    std::optional<std::string> next();
    // Waits for the next line and takes it only when it is a drag sample.
    std::optional<standin::InputEvent> nextMove();

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(PageChannel& channel) : channel_(channel) {}

      protected:
        int_type underflow() override;

      private:
        PageChannel& channel_;
        std::string line_;
    };

    // A line as typed, or a drag sample.
    struct Input {
        std::string line;
        std::optional<AcGePoint3d> move;
    };

    Sent submit(Input input, std::uint64_t& asked, bool commandOnly = false);
    // With the lock held: publishes and waits until a line is queued or the channel closed,
    // making the drawing's bytes meanwhile when they are asked for.
    void waitForLine(std::unique_lock<std::mutex>& lock);
    // With the lock held: wakes the command thread and tells the watcher.
    void changed();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Input> lines_;
    bool closed_ = false;
    bool inFlight_ = false;  // a sent line has not been answered yet
    std::uint64_t waits_ = 0;
    Asking asking_ = Asking::Command;
    std::string prompt_;
    PageState state_;
    Publisher publisher_;
    std::function<standin::Result<DrawingBytes>()> copier_;
    std::function<void()> watcher_;
    std::set<std::string> uploads_;
    bool copyWanted_ = false;
    std::uint64_t copyAsked_ = 0;  // attempts asked for
    std::uint64_t copyTried_ = 0;  // the attempt the last error is from
    std::string copyError_;        // why that attempt could not make a copy
    Buffer buffer_;
    std::istream stream_;
};

// The user's answers while the page drives the host: drag samples from the channel, everything
// else as the terminal reads it.
class PageInput : public standin::UserInput {
  public:
    PageInput(PageChannel& channel, ConsoleInput& console) : channel_(channel), console_(console) {}
    standin::InputEvent nextEvent(const std::string& prompt) override;
    standin::MissedPick missedPick(const std::string& reason) override {
        return console_.missedPick(reason);
    }

  private:
    PageChannel& channel_;
    ConsoleInput& console_;
};

}  // namespace tvrhost
