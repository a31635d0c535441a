/*
 * Passes lines and drag samples to the command thread and page states back, under one mutex.
 * submit() queues an input and hands out the current wait count; the command thread takes the
 * input through next(), nextMove() or the stream over Buffer, and a later waitForLine() publishes
 * a state and raises the count, which is what answer() looks for. Copies of the drawing take a
 * second path: askForDrawing() sets a flag, the waiting command thread runs the copier, and
 * drawingCopy() picks up the result.
 */
#include "page_channel.h"

#include <functional>
#include <utility>

#include "dxf/utf8_drawing.h"

namespace tvrhost {

void PageState::appendOutput(const std::string& text, std::size_t limit) {
    output += text;
    if (output.size() > limit) {
        // Cutting down to half the limit means the next appends need no cut. With the default
        // limit of 1048576, a size of 1048577 drops 524289 bytes and keeps 524288. outputStart
        // grows by the same amount, so outputEnd() still counts everything printed.
        std::size_t drop = output.size() - limit / 2;
        // Cut at a character boundary so the rest stays UTF-8.
        while (drop < output.size() && (static_cast<unsigned char>(output[drop]) & 0xC0) == 0x80) {
            ++drop;
        }
        output.erase(0, drop);
        outputStart += drop;
    }
}

PageChannel::PageChannel() : buffer_(*this), stream_(&buffer_) {}

void PageChannel::setWatcher(std::function<void()> watcher) {
    // The watcher is called with this mutex held, so once setWatcher() returns, the previous one
    // is neither running nor called again.
    std::lock_guard lock(mutex_);
    watcher_ = std::move(watcher);
}

void PageChannel::changed() {
    changed_.notify_all();
    if (watcher_) watcher_();
}

PageChannel::Sent PageChannel::send(const std::string& line, std::uint64_t& asked) {
    return submit({line, std::nullopt}, asked);
}

PageChannel::Sent PageChannel::sendCommand(const std::string& line, std::uint64_t& asked) {
    return submit({line, std::nullopt}, asked, true);
}

PageChannel::Sent PageChannel::sendMove(const AcGePoint3d& point, std::uint64_t& asked) {
    return submit({"", point}, asked);
}

PageChannel::Sent PageChannel::submit(Input input, std::uint64_t& asked, bool commandOnly) {
    std::lock_guard lock(mutex_);
    if (closed_) return Sent::Stopped;
    if (inFlight_ || (commandOnly && asking_ != Asking::Command)) return Sent::Busy;
    inFlight_ = true;
    lines_.push_back(std::move(input));
    // This is the count before the answer: a line sent at count 5 is answered when a wait makes it
    // 6. When the line is refused, `asked` is left as it was.
    asked = waits_;
    changed();
    return Sent::Queued;
}

std::optional<PageState> PageChannel::answer(std::uint64_t asked) const {
    std::lock_guard lock(mutex_);
    if (waits_ == asked && !closed_) return std::nullopt;
    PageState copy = state_;
    if (closed_) copy.asking = Asking::Stopped;
    return copy;
}

DrawingBytes DrawingBytes::of(std::string text) {
    // The text goes behind a shared pointer before the view is taken, so the view stays good when
    // the DrawingBytes is copied or moved; a short string moved by itself would take its
    // characters along.
    auto owned = std::make_shared<const std::string>(std::move(text));
    return {{*owned}, owned, nullptr};
}

std::size_t DrawingBytes::size() const {
    std::size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    return total;
}

namespace {

// Tells `sent` of the bytes done with, as spans of about kSpan bytes: bytes that follow the last
// in memory, up to kGap after them, go on its span, the bytes between included. The pieces of a
// drawing without some of its records are mostly smaller than a page and lie apart by those
// records: told one by one, none would let a page go.
class SentSpans {
  public:
    explicit SentSpans(std::function<void(std::string_view)> sent) : sent_(std::move(sent)) {}

    void add(std::string_view bytes) {
        if (bytes.empty()) return;
        const char* const begin = bytes.data();
        // less_equal gives an order even for pointers into different buffers, which a plain <=
        // does not promise. Testing it first also keeps the difference from being negative when it
        // is cast. Bytes that lie before the last ones start a new span.
        const bool follows = begin_ != nullptr && std::less_equal<>()(end_, begin) &&
                             static_cast<std::size_t>(begin - end_) <= kGap;
        if (!follows) {
            flush();
            begin_ = begin;
        }
        end_ = begin + bytes.size();
        if (static_cast<std::size_t>(end_ - begin_) >= kSpan) {
            sent_({begin_, static_cast<std::size_t>(end_ - begin_)});
            begin_ = end_;  // the next span goes on from here
        }
    }
    void flush() {
        if (begin_ != end_) sent_({begin_, static_cast<std::size_t>(end_ - begin_)});
        begin_ = end_ = nullptr;
    }

  private:
    static constexpr std::size_t kSpan = std::size_t{1} << 20;
    static constexpr std::size_t kGap = std::size_t{1} << 20;
    std::function<void(std::string_view)> sent_;
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

}  // namespace

std::function<std::string_view()> DrawingBytes::viewerParts() const {
    auto drawing = std::make_shared<dxf::Utf8Drawing>(pieces);
    if (!sent) return [drawing] { return drawing->next(); };
    dxf::Utf8Drawing::Position told{0, 0};  // the bytes `spans` has been given
    // The function keeps copies of the views but not of `owner`, so the caller holds on to the
    // bytes until the empty part has come.
    return [drawing, pieces = pieces, spans = std::make_shared<SentSpans>(sent), told]() mutable {
        const std::string_view part = drawing->next();
        const dxf::Utf8Drawing::Position done = drawing->done();
        // Catches up from `told` to `done`: from {0, 100} to {2, 50} it adds piece 0 from byte
        // 100, all of piece 1 and, below, the first 50 bytes of piece 2.
        for (; told.piece < done.piece && told.piece < pieces.size(); ++told.piece) {
            spans->add(pieces[told.piece].substr(told.offset));
            told.offset = 0;
        }
        if (told.piece < pieces.size() && done.offset > told.offset) {
            spans->add(pieces[told.piece].substr(told.offset, done.offset - told.offset));
            told.offset = done.offset;
        }
        // The last span is mostly shorter than kSpan, so add() alone would not report it.
        if (part.empty()) spans->flush();
        return part;
    };
}

std::string DrawingBytes::joined() const {
    std::string out;
    out.reserve(size());
    for (std::string_view piece : pieces) out += piece;
    return out;
}

std::uint64_t PageChannel::askForDrawing() {
    std::lock_guard lock(mutex_);
    // Requests that come while one is still waiting to be picked up share its attempt number, so
    // the copier runs once for them.
    if (!state_.drawing && !closed_ && !copyWanted_) {
        copyWanted_ = true;
        ++copyAsked_;
        changed();
    }
    return copyAsked_;
}

std::optional<standin::Result<PageChannel::Copy>> PageChannel::drawingCopy(
    std::uint64_t attempt) const {
    std::lock_guard lock(mutex_);
    if (state_.drawing) return Copy{state_.drawing, state_.revision, state_.drawingPath};
    if (closed_) return standin::Failure{"tvrhost has stopped"};
    // An error answers only the attempts it covers: one from attempt 3 is given to 1, 2 and 3,
    // while attempt 4 goes on waiting for its own outcome.
    if (copyTried_ >= attempt && !copyError_.empty()) return standin::Failure{copyError_};
    return std::nullopt;
}

PageState PageChannel::state() const {
    std::lock_guard lock(mutex_);
    PageState copy = state_;
    if (closed_) copy.asking = Asking::Stopped;
    return copy;
}

void PageChannel::markUpload(const std::string& path) {
    std::lock_guard lock(mutex_);
    uploads_.insert(path);
}

bool PageChannel::takeUpload(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Erasing makes the mark count once, so a later `open` of the same path does not treat the
    // file as an upload.
    return uploads_.erase(path) > 0;
}

void PageChannel::interrupt() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Queued without looking at inFlight_, so it gets in where send() would say Busy, but behind a
    // line already queued.
    lines_.push_back({asking_ == Asking::Command ? "quit" : "escape", std::nullopt});
    changed();
}

void PageChannel::close() {
    std::lock_guard lock(mutex_);
    // Lines already queued are still handed out; next() reports the end only once the queue is
    // empty.
    closed_ = true;
    changed();
}

void PageChannel::setAsking(Asking asking, const std::string& prompt) {
    std::lock_guard lock(mutex_);
    // Only noted here; the page sees it when the next waitForLine() publishes.
    asking_ = asking;
    prompt_ = prompt;
}

void PageChannel::waitForLine(std::unique_lock<std::mutex>& lock) {
    if (!lines_.empty() || closed_) return;
    // The state is read from the drawing and the session, which only this thread touches; the
    // publisher runs without the lock so that a slow one does not hold up the server.
    PageState next;
    {
        // Starting from the last state carries over whatever the publisher leaves alone, the
        // drawing's bytes included. Only this thread writes state_, so nothing is lost while the
        // lock is released.
        next = state_;
        lock.unlock();
        if (publisher_) publisher_(next);
        lock.lock();
    }
    next.asking = asking_;
    next.prompt = asking_ == Asking::Pick || asking_ == Asking::Question ? prompt_ : "";
    state_ = std::move(next);
    // Raised under the same lock as the new state is stored, so answer() cannot pair the new count
    // with the old state.
    ++waits_;
    inFlight_ = false;
    changed();
    for (;;) {
        changed_.wait(lock, [&] { return !lines_.empty() || closed_ || copyWanted_; });
        if (!copyWanted_ || closed_) return;
        // Before the next line, so that a stream of drag samples cannot hold the copy back.
        copyWanted_ = false;
        // A request that came while the copier ran has set the flag again; if that run succeeded,
        // its copy serves this request too.
        if (state_.drawing) continue;
        const std::uint64_t attempt = copyAsked_;
        lock.unlock();
        standin::Result<DrawingBytes> copy =
            copier_ ? copier_() : standin::Failure{"the drawing cannot be written here"};
        lock.lock();
        if (copy) {
            state_.drawing = std::make_shared<const DrawingBytes>(std::move(*copy));
        } else {
            copyTried_ = attempt;
            copyError_ = "the drawing cannot be written as it is now: " + copy.error();
        }
        changed();
    }
}

std::optional<std::string> PageChannel::next() {
    std::unique_lock lock(mutex_);
    for (;;) {
        waitForLine(lock);
        // waitForLine() returns with an empty queue only when the channel is closed.
        if (lines_.empty()) return std::nullopt;
        Input input = std::move(lines_.front());
        lines_.pop_front();
        if (!input.move) return std::move(input.line);
        // A drag sample that came after the drag ended answers nothing: its sender gets the
        // state as it is when the next wait publishes it.
    }
}

std::optional<standin::InputEvent> PageChannel::nextMove() {
    std::unique_lock lock(mutex_);
    waitForLine(lock);
    if (lines_.empty()) return std::nullopt;
    if (std::optional<AcGePoint3d> move = lines_.front().move) {
        lines_.pop_front();
        standin::InputEvent event;
        event.kind = standin::InputEvent::Kind::Move;
        event.point = *move;
        return event;
    }
    // A line that does not parse, holds no event or is not a move stays at the front of the queue,
    // so the next reader gets it at once and without another publish.
    auto parsed = standin::parseInputLine(lines_.front().line);
    if (!parsed || !*parsed || (*parsed)->kind != standin::InputEvent::Kind::Move) {
        return std::nullopt;
    }
    lines_.pop_front();
    return *parsed;
}

PageChannel::Buffer::int_type PageChannel::Buffer::underflow() {
    std::optional<std::string> line = channel_.next();
    if (!line) return traits_type::eof();
    // line_ must outlive this call, as the stream reads straight from it until the next
    // underflow(). The added newline ends the line for getline and keeps front() valid for an
    // empty one.
    line_ = std::move(*line) + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_.front());
}

standin::InputEvent PageInput::nextEvent(const std::string& prompt) {
    // An empty prompt marks a drag. This has to come before the wait, which publishes it, and
    // before an interrupt, which chooses between escape and quit by it.
    channel_.setAsking(prompt.empty() ? Asking::Drag : Asking::Pick, prompt);
    std::optional<standin::InputEvent> move;
    if (prompt.empty()) move = channel_.nextMove();
    standin::InputEvent event = move ? *move : console_.nextEvent(prompt);
    channel_.setAsking(Asking::Command, "");
    return event;
}

}  // namespace tvrhost
