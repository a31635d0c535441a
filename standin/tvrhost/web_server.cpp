// The page's server on Boost.Beast over Boost.Asio: one thread runs every connection as a chain
// of handlers, so no connection, however slow or idle, holds anything but its own memory; and
// the requests that wait for the host (a line's answer, the drawing's bytes) wait as handlers
// too, woken by the channel's watcher or their timer.
//
// A connection's life: it waits for a request's head (idle: the one idle longest is closed when
// the connections are at their limit), within kHeaderTimeout; the head is checked before any body
// is read; a body is read only where the page sends one and only up to kBodyLimit; the answer is
// written; then the next request, or, after a refusal that left anything unread, a short drain of
// what the client still sends (so that it reads the answer rather than a reset) and the close.
#include "web_server.h"

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "folder_listing.h"
#include "listen_socket.h"
#include "plain_lines.h"
#include "standin/path_text.h"
#include "standin/text.h"
#include "upload_file.h"
#include "upload_name.h"

namespace tvrhost {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr std::size_t kLineLimit = std::size_t{64} * 1024;  // as long as a terminal line may be
// The largest body the page sends: a line, JSON-quoted (a quote or a backslash takes two bytes),
// with room to spare.
constexpr std::uint64_t kBodyLimit = std::uint64_t{256} * 1024;
// The request line and the headers together: a browser's come to a few hundred bytes.
constexpr std::size_t kHeaderLimit = std::size_t{16} * 1024;
constexpr std::size_t kConnectionLimit = 256;
constexpr auto kHeaderTimeout = 5s;   // for a whole head, from when a request is awaited
constexpr auto kBodyTimeout = 10s;    // for a body once its head is in (an upload: for each piece)
constexpr auto kWriteTimeout = 30s;   // for the client to take each part of an answer
constexpr std::size_t kPartSize = std::size_t{1} << 20;  // what an answer's body is sent in
constexpr std::size_t kGathered = std::size_t{64} * 1024;  // a piece smaller is gathered with the next ones
constexpr auto kDrainTime = 2s;       // after a refusal, for the client to stop sending
constexpr auto kAnswerTimeout = 30s;  // for the host to ask again after a line
constexpr auto kStopTime = 2s;        // for answers under way when the server stops
// An upload is written to its file in pieces of this size.
constexpr std::size_t kUploadPiece = std::size_t{64} * 1024;

struct StaticFile {
    const char* name;
    const char* type;
};
constexpr std::array kPageFiles = {
    StaticFile{"index.html", "text/html; charset=utf-8"},
    StaticFile{"boot.js", "text/javascript; charset=utf-8"},
    StaticFile{"page.js", "text/javascript; charset=utf-8"},
    StaticFile{"opening.js", "text/javascript; charset=utf-8"},
    StaticFile{"worker.js", "text/javascript; charset=utf-8"},
    StaticFile{"patterns.js", "text/javascript; charset=utf-8"},
    StaticFile{"page.css", "text/css; charset=utf-8"},
    StaticFile{"latin.ttf", "font/ttf"},
    StaticFile{"cjk.ttf", "font/ttf"},
    StaticFile{"cjk-2.ttf", "font/ttf"},
    StaticFile{"cjk-more.ttf", "font/ttf"},
    StaticFile{"latin-more.ttf", "font/ttf"},
};
constexpr char kJson[] = "application/json; charset=utf-8";

std::string randomHex(std::size_t bytes) {
    std::random_device device;  // getrandom() on Linux, the system's generator on Windows
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned value = device() & 0xFF;
        out += kDigits[value >> 4];
        out += kDigits[value & 0xF];
    }
    return out;
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

const char* askingName(Asking asking) {
    switch (asking) {
        case Asking::Command:
            return "command";
        case Asking::Pick:
            return "pick";
        case Asking::Drag:
            return "drag";
        case Asking::Question:
            return "question";
        case Asking::Stopped:
            return "stopped";
    }
    return "stopped";
}

// Text from the drawing may hold bytes that are not UTF-8; they are replaced, never refused.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Quotes and control characters would end the header's file name early.
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return out;
}

// The last part of a path as the page shows it: after the last slash (or backslash on Windows).
std::string fileName(const std::string& path) {
    return standin::utf8Of(standin::pathFromUtf8(path).filename());
}

// The value of `name` in a query (a=1&b=2), as written: the page's values are plain numbers.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        std::size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            return equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        }
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return std::nullopt;
}

// A query value with its %XX escapes (and + for a space) decoded; nothing when an escape is bad.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            unsigned value = 0;
            if (i + 2 >= text.size()) return std::nullopt;
            auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
            if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
            out += static_cast<char>(value);
            i += 2;
        }
    }
    return out;
}

// A whole number parameter: 0 when it is not given, nothing when it is not a number.
std::optional<std::uint64_t> numberParam(std::string_view query, std::string_view name) {
    std::optional<std::string_view> text = queryValue(query, name);
    if (!text) return 0;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// The request target split into its path and query. A target in absolute form
// (http://HOST/PATH) must name the Host the request gives; nothing when it does not, or when the
// target is in neither form.
struct Target {
    std::string_view path;
    std::string_view query;
};
std::optional<Target> splitTarget(std::string_view target, std::string_view host) {
    constexpr std::string_view kScheme = "http://";
    if (target.size() >= kScheme.size() &&
        standin::equalsIgnoringAsciiCase(target.substr(0, kScheme.size()), kScheme)) {
        target.remove_prefix(kScheme.size());
        std::size_t slash = target.find('/');
        std::string_view authority = target.substr(0, std::min(slash, target.find('?')));
        if (!standin::equalsIgnoringAsciiCase(authority, host)) return std::nullopt;
        target = slash == std::string_view::npos ? "/" : target.substr(slash);
    }
    if (!target.starts_with('/')) return std::nullopt;
    std::size_t question = target.find('?');
    if (question == std::string_view::npos) return Target{target, {}};
    return Target{target.substr(0, question), target.substr(question + 1)};
}

class Connection;

}  // namespace

struct WebServer::Impl {
    Config config;
    PageChannel& channel;
    std::string token = randomHex(16);
    std::string base;  // "/t/TOKEN/"
    std::string url;
    int port = 0;
    std::map<std::string, std::shared_ptr<const std::string>> files;
    std::string owner;  // the client that drives the host; empty until one claims it

    // Kept on the server's thread alone; they outlive the context, whose handlers end the
    // connections that are in them.
    // Awaiting a request, the longest waiting first, after those draining before they close.
    std::list<Connection*> idle;
    std::set<Connection*> waiting;  // awaiting the host
    std::size_t open = 0;
    bool stopping = false;
    bool running = true;  // the context runs; it no longer does once its thread returns

    net::io_context context{1};
    tcp::acceptor acceptor{context};
    net::steady_timer acceptAgain{context};
    net::steady_timer stopTimer{context};
    std::thread thread;

    Impl(Config c, PageChannel& ch) : config(std::move(c)), channel(ch) {}

    // Only this server's own address, by number or by name: a foreign Host is DNS rebinding.
    bool ownHost(std::string_view host) const {
        std::string p = ":" + std::to_string(port);
        return host == "127.0.0.1" + p || host == "localhost" + p;
    }
    bool ownOrigin(std::string_view origin) const {
        return origin.starts_with("http://") && ownHost(origin.substr(7));
    }

    json stateJson(const PageState& state, std::uint64_t since) const {
        std::uint64_t start = state.outputStart;
        std::string output = state.output;
        if (since >= start && since <= state.outputEnd()) {
            output.erase(0, since - start);
            start = since;
        }
        return json{
            {"asking", askingName(state.asking)},
            {"prompt", state.prompt},
            {"drag", state.dragged ? json(*state.dragged) : json(nullptr)},
            {"revision", state.revision},
            {"modified", state.modified},
            {"canUndo", state.canUndo},
            {"canRedo", state.canRedo},
            {"name", fileName(state.drawingPath)},
            {"drawingId", state.drawingId},
            {"path", state.drawingPath},
            {"outputDrawing", state.outputDrawing},
            {"output", output},
            {"outputStart", start},
            {"outputEnd", state.outputEnd()},
        };
    }

    void accept();
    void lookAgain();
    void beginStop();
};

namespace {

// What a request is answered with. Its body is pieces sent one after another, never joined
// (a large drawing, or a large drawing's labels in two parts), kept valid by `owner`; `sent`, when
// set, is told of each part once it has gone out.
struct Answer {
    Answer() = default;
    Answer(http::status s, std::shared_ptr<const std::string> b, std::string t = kJson)
        : status(s), pieces{*b}, owner(std::move(b)), type(std::move(t)) {}

    http::status status = http::status::ok;
    std::vector<std::string_view> pieces;
    std::shared_ptr<const void> owner;
    std::function<void(std::string_view)> sent;
    std::string type = kJson;
    std::vector<std::pair<std::string, std::string>> headers;
    bool cached = false;  // one of the page's own files
    // A body made as it is sent, in place of `pieces`: each call gives its next part (valid until
    // the next call), the empty part at the end. Its length is not known: it goes out chunked.
    std::function<std::string_view()> made;
};

Answer refusal(http::status status, const std::string& message) {
    return {status, std::make_shared<const std::string>(dump(json{{"error", message}}))};
}

Answer jsonAnswer(const json& body) {
    return {http::status::ok, std::make_shared<const std::string>(dump(body))};
}

// One connection and the requests on it, one at a time. Every handler holds it alive; close()
// ends whatever it is doing.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    using Server = WebServer::Impl;

    Connection(Server& server, tcp::socket socket)
        : server_(server),
          stream_(std::move(socket)),
          buffer_(kHeaderLimit),
          timer_(server.context) {
        ++server_.open;
    }
    // Of what close() does, only cancelling the timer may throw, and Asio's reactors never
    // report a failure there; a destructor must not throw all the same.
    ~Connection() {
        try {
            close();
        } catch (...) {
            beast::error_code ignored;
            stream_.socket().close(ignored);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() { awaitRequest(); }

    void close() {
        if (closed_) return;
        closed_ = true;
        leaveIdle();
        server_.waiting.erase(this);
        timer_.cancel();
        beast::error_code ignored;
        stream_.socket().close(ignored);
        --server_.open;
        if (server_.stopping && server_.open == 0 && server_.running) server_.stopTimer.cancel();
    }

    // What this connection waits for from the host may have come, or it waits no longer.
    void lookAgain(bool giveUp) {
        if (closed_ || awaiting_ == Awaiting::Nothing) return;
        Answer answer;
        if (awaiting_ == Awaiting::LineAnswer) {
            std::optional<PageState> after = server_.channel.answer(ticket_);
            if (!after && !giveUp) return;
            answer =
                jsonAnswer(server_.stateJson(after ? *after : server_.channel.state(), since_));
        } else {
            auto copy = server_.channel.drawingCopy(ticket_);
            if (!copy && !giveUp) return;
            if (!copy) {
                answer = refusal(http::status::service_unavailable, "the drawing is not ready yet");
            } else if (!*copy) {
                answer = refusal(http::status::service_unavailable, copy->error());
            } else {
                answer = drawingAnswer(**copy);
            }
        }
        awaiting_ = Awaiting::Nothing;
        server_.waiting.erase(this);
        timer_.cancel();
        respond(std::move(answer));
    }

  private:
    enum class Awaiting { Nothing, LineAnswer, Drawing };

    void enterIdle() { idleAt_ = server_.idle.insert(server_.idle.end(), this); }
    void leaveIdle() {
        if (!idleAt_) return;
        server_.idle.erase(*idleAt_);
        idleAt_.reset();
    }

    void awaitRequest() {
        if (closed_) return;
        if (server_.stopping) return close();
        parser_.emplace();
        head_ = false;
        hasBody_ = false;
        closeAfter_ = false;
        parser_->header_limit(kHeaderLimit);
        // An upload's length is checked against its own limit once its head is in; a larger body
        // is refused here, before the head is done.
        parser_->body_limit(std::max(kBodyLimit, server_.config.uploadLimit));
        enterIdle();
        stream_.expires_after(kHeaderTimeout);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec) {
        leaveIdle();
        if (closed_) return;
        stream_.expires_never();
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            // The request line is the head's first part: with no target yet, it is the too long.
            if (parser_->get().target().empty()) {
                return refuse(http::status::uri_too_long, "the request line is too long");
            }
            return refuse(http::status::request_header_fields_too_large,
                          "the headers are too long");
        }
        if (ec == http::error::body_limit) {
            return refuse(http::status::payload_too_large,
                          parser_->get().target().find("/api/upload") != std::string_view::npos
                              ? uploadTooLarge()
                              : tooLarge());
        }
        if (ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            return refuse(http::status::bad_request, "that is not an HTTP request");
        }
        // The client closed, or sent no whole head in time.
        if (ec) return close();
        checkHead();
    }

    // Checks the head before a byte of the body is read.
    void checkHead() {
        const auto& request = parser_->get();
        head_ = request.method() == http::verb::head;
        hasBody_ = parser_->chunked() || parser_->content_length().value_or(0) > 0;
        if (request.count(http::field::host) != 1) {
            return refuse(http::status::bad_request, "a request names one Host");
        }
        std::string_view host = request[http::field::host];
        std::optional<Target> target = splitTarget(request.target(), host);
        if (!target) {
            return refuse(http::status::bad_request, "the request's target is not its Host's");
        }
        if (!server_.ownHost(host)) {
            return refuse(http::status::forbidden, "this server answers only to its own address");
        }
        if (request.count(http::field::origin) > 0 &&
            !server_.ownOrigin(request[http::field::origin])) {
            return refuse(http::status::forbidden, "requests from other sites are refused");
        }
        if (request["Sec-Fetch-Site"] == "cross-site") {
            return refuse(http::status::forbidden, "requests from other sites are refused");
        }
        const std::string& base = server_.base;
        if (!target->path.starts_with("/t/") ||
            !sameSecret(target->path.substr(0, std::min(target->path.size(), base.size())), base)) {
            return refuse(http::status::not_found,
                          "no such page: open the URL that tvrhost printed");
        }
        path_ = std::string(target->path.substr(base.size()));
        query_ = std::string(target->query);
        const http::verb method = request.method();
        if (method != http::verb::get && method != http::verb::head && method != http::verb::post) {
            Answer answer = refusal(http::status::method_not_allowed, "method not allowed");
            answer.headers.emplace_back("Allow", "GET, HEAD, POST");
            closeAfter_ = true;
            return respond(std::move(answer));
        }
        if (method != http::verb::post) {
            if (hasBody_)
                return refuse(http::status::payload_too_large, "this request takes no body");
            if (std::optional<Answer> answer = get()) respond(std::move(*answer));
            return;
        }
        if (!parser_->chunked() && !parser_->content_length()) {
            return refuse(http::status::length_required,
                          "say how long the body is (Content-Length)");
        }
        if (path_ == "api/upload") return startUpload();
        if (parser_->content_length().value_or(0) > kBodyLimit) {
            return refuse(http::status::payload_too_large, tooLarge());
        }
        parser_->body_limit(kBodyLimit);
        if (!std::string_view(request[http::field::content_type]).starts_with("application/json")) {
            return refuse(http::status::unsupported_media_type,
                          "send JSON (Content-Type: application/json)");
        }
        stream_.expires_after(kBodyTimeout);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    static std::string tooLarge() {
        return "a request's body is at most " + std::to_string(kBodyLimit) + " bytes";
    }
    std::string uploadTooLarge() const {
        return "a drawing dropped onto the page is at most " +
               std::to_string(server_.config.uploadLimit) +
               " bytes (tvrhost --upload-limit sets the limit)";
    }

    // An upload's head is checked (its length, its client, its name, and that the host waits for
    // a command) before a byte of its body is read; the body then goes to a new file in the
    // current drawing's folder a piece at a time, counted against the limit whatever its framing.
    void startUpload() {
        const std::uint64_t limit = server_.config.uploadLimit;
        if (parser_->content_length().value_or(0) > limit) {
            return refuse(http::status::payload_too_large, uploadTooLarge());
        }
        std::optional<std::string_view> client = queryValue(query_, "client");
        if (!client || server_.owner.empty() || !sameSecret(*client, server_.owner)) {
            return refuse(http::status::conflict,
                          "another tab drives this session; reload this one to take it over");
        }
        std::optional<std::string_view> nameText = queryValue(query_, "name");
        std::optional<std::string> name = nameText ? percentDecoded(*nameText) : std::nullopt;
        if (!name) return refuse(http::status::bad_request, "name the drawing: ?name=NAME.dxf");
        standin::Result<std::string> checked = checkUploadName(*name);
        if (!checked) return refuse(http::status::bad_request, checked.error());
        std::optional<std::uint64_t> since = numberParam(query_, "since");
        if (!since) return refuse(http::status::bad_request, "since must be a byte count");
        const PageState state = server_.channel.state();
        if (state.drawingPath.empty()) {
            return refuse(http::status::service_unavailable,
                          "tvrhost is still opening the drawing");
        }
        if (state.asking != Asking::Command) {
            return refuse(http::status::conflict,
                          "the host is busy with a command: finish or cancel it first");
        }
        standin::Result<UploadFile> file =
            UploadFile::create(standin::pathFromUtf8(state.drawingPath).parent_path());
        if (!file) return refuse(http::status::forbidden, file.error());
        since_ = *since;
        upload_.emplace(std::move(*file));
        uploadName_ = std::move(*checked);
        uploadParser_.emplace(std::move(*parser_));
        parser_.emplace();  // the moved-from parser is only to be destroyed
        uploadParser_->body_limit(limit);
        uploadPiece_.resize(kUploadPiece);
        readUpload();
    }

    void readUpload() {
        http::buffer_body::value_type& body = uploadParser_->get().body();
        body.data = uploadPiece_.data();
        body.size = uploadPiece_.size();
        stream_.expires_after(kBodyTimeout);
        http::async_read_some(
            stream_, buffer_, *uploadParser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onUpload(ec); });
    }

    void onUpload(beast::error_code ec) {
        if (closed_) return;
        stream_.expires_never();
        const std::size_t got = uploadPiece_.size() - uploadParser_->get().body().size;
        if (ec == http::error::need_buffer) ec = {};
        if (ec) {
            upload_.reset();  // removes what was written
            if (ec == http::error::body_limit) {
                return refuse(http::status::payload_too_large, uploadTooLarge());
            }
            if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
                ec == http::error::partial_message || ec == net::error::operation_aborted) {
                return close();
            }
            return refuse(http::status::bad_request, "the body is not well framed");
        }
        if (got > 0) {
            standin::Result<void> written =
                upload_->write(std::string_view(uploadPiece_.data(), got));
            if (!written) {
                upload_.reset();
                return refuse(http::status::internal_server_error, written.error());
            }
        }
        if (!uploadParser_->is_done()) return readUpload();
        hasBody_ = false;  // read whole
        uploadParser_.reset();
        uploadPiece_ = {};
        standin::Result<std::filesystem::path> kept = upload_->keep(uploadName_);
        upload_.reset();
        if (!kept) return respond(refusal(http::status::internal_server_error, kept.error()));
        const std::string path = standin::utf8Of(*kept);
        server_.channel.markUpload(path);
        std::uint64_t asked = 0;
        const PageChannel::Sent sent = server_.channel.sendCommand("open " + path, asked);
        if (sent == PageChannel::Sent::Queued) return awaitHost(Awaiting::LineAnswer, asked);
        if (server_.channel.takeUpload(path)) {
            std::error_code ignored;
            std::filesystem::remove(*kept, ignored);
        }
        respond(sent == PageChannel::Sent::Busy
                    ? refusal(http::status::conflict,
                              "the host is busy with a command: finish or cancel it first")
                    : refusal(http::status::service_unavailable, "tvrhost has stopped"));
    }

    void onBody(beast::error_code ec) {
        if (closed_) return;
        stream_.expires_never();
        if (ec == http::error::body_limit)
            return refuse(http::status::payload_too_large, tooLarge());
        if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
            ec == http::error::partial_message || ec == net::error::operation_aborted) {
            return close();
        }
        if (ec) return refuse(http::status::bad_request, "the body is not well framed");
        hasBody_ = false;  // read whole
        post();
    }

    // The answer, or nothing when the request waits for the host.
    std::optional<Answer> get() {
        const std::string name = path_.empty() ? "index.html" : path_;
        for (const StaticFile& file : kPageFiles) {
            if (name == file.name) {
                Answer answer{http::status::ok, server_.files.at(file.name), file.type};
                answer.cached = true;
                return answer;
            }
        }
        if (path_ == "api/state") {
            std::optional<std::uint64_t> since = numberParam(query_, "since");
            if (!since) return refusal(http::status::bad_request, "since must be a byte count");
            return jsonAnswer(server_.stateJson(server_.channel.state(), *since));
        }
        if (path_ == "api/labels") {
            PageState state = server_.channel.state();
            // The page asks for them as it opens, maybe before the drawing's first revision,
            // when there are none yet.
            Answer answer;
            answer.type = "application/octet-stream";
            auto parts = std::make_shared<LabelRegions>(state.labels);
            for (const auto& part : {parts->file, parts->added}) {
                if (part) answer.pieces.emplace_back(*part);
            }
            answer.owner = std::move(parts);
            answer.headers.emplace_back("X-Revision", std::to_string(state.revision));
            return answer;
        }
        if (path_ == "api/added" || path_ == "api/added.dxf") {
            std::optional<std::uint64_t> revision = numberParam(query_, "revision");
            if (!revision)
                return refusal(http::status::bad_request, "revision must be a whole number");
            PageState state = server_.channel.state();
            const DrawingChange* change = nullptr;
            if (state.changes) {
                for (const DrawingChange& c : *state.changes) {
                    if (c.revision == *revision) change = &c;
                }
            }
            if (!change) {
                return refusal(http::status::not_found,
                               "that change is not kept: read the whole drawing");
            }
            if (path_ == "api/added.dxf")
                return Answer{http::status::ok, change->dxf, "application/dxf"};
            return Answer{http::status::ok, std::make_shared<const std::string>(
                                                "{\"labels\":" + *change->labels +
                                                ",\"removed\":" + *change->removed + "}")};
        }
        if (path_ == "api/lines") {
            std::shared_ptr<const PlainLines> lines = server_.channel.state().lines;
            if (!lines) {
                return refusal(http::status::service_unavailable,
                               "the drawing is not read yet: ask again in a moment");
            }
            Answer answer;
            answer.type = "application/octet-stream";
            answer.pieces = {lines->answer};
            answer.owner = std::move(lines);
            return answer;
        }
        if (path_ == "api/drawing.dxf") {
            linesApart_ = queryValue(query_, "lines") == "apart";
            awaitHost(Awaiting::Drawing, server_.channel.askForDrawing());
            return std::nullopt;
        }
        if (path_ == "api/folder") {
            std::optional<std::string_view> asked = queryValue(query_, "path");
            std::optional<std::string> folder =
                asked
                    ? percentDecoded(*asked)
                    : standin::utf8Of(
                          standin::pathFromUtf8(server_.channel.state().drawingPath).parent_path());
            if (!folder)
                return refusal(http::status::bad_request, "path is not a well-escaped text");
            standin::Result<FolderListing> listing = listFolder(standin::pathFromUtf8(*folder));
            if (!listing) return refusal(http::status::not_found, listing.error());
            return Answer{http::status::ok,
                          std::make_shared<const std::string>(listingJson(*listing))};
        }
        return refusal(http::status::not_found, "no such page");
    }

    Answer drawingAnswer(const PageChannel::Copy& copy) const {
        Answer answer;
        answer.type = "application/dxf";
        // Without the records the page has as lines (api/lines): the state's, which the copy
        // was made after.
        std::shared_ptr<const DrawingBytes> bytes = copy.bytes;
        std::shared_ptr<const PlainLines> lines = server_.channel.state().lines;
        std::shared_ptr<const void> owner = bytes;
        if (linesApart_ && lines) {
            auto rest = std::make_shared<DrawingBytes>(withoutRecords(*copy.bytes, *lines));
            owner = std::make_shared<std::tuple<std::shared_ptr<const DrawingBytes>,
                                                std::shared_ptr<const PlainLines>,
                                                std::shared_ptr<const DrawingBytes>>>(
                copy.bytes, lines, rest);
            bytes = std::move(rest);
        }
        answer.owner = owner;
        if (queryValue(query_, "text") == "utf8") {
            // Made from the drawing's pieces as it goes out: never a second copy of the drawing.
            answer.made = [owner, parts = bytes->viewerParts()] { return parts(); };
            answer.headers.emplace_back("X-Length-About", std::to_string(bytes->size()));
        } else {
            answer.pieces = bytes->pieces;
            answer.sent = bytes->sent;
        }
        answer.headers.emplace_back(
            "Content-Disposition",
            "attachment; filename=\"" + safeFileName(fileName(copy.path)) + "\"");
        // The page's worker reads the drawing without asking the state first.
        answer.headers.emplace_back("X-Revision", std::to_string(copy.revision));
        return answer;
    }

    void post() {
        json body = json::parse(parser_->get().body(), nullptr, false);
        parser_->get().body().clear();
        if (body.is_discarded() || !body.is_object()) {
            return respond(refusal(http::status::bad_request, "the body is not a JSON object"));
        }
        if (path_ == "api/claim") {
            // A tab loaded again for the drawing the host opened rejoins as what it was.
            auto rejoin = body.find("rejoin");
            if (rejoin != body.end()) {
                if (!rejoin->is_string() || server_.owner.empty() ||
                    !sameSecret(rejoin->get_ref<const std::string&>(), server_.owner)) {
                    return respond(refusal(http::status::conflict,
                                           "another tab drives this session; reload this one to "
                                           "take it over"));
                }
                return respond(jsonAnswer(json{{"client", server_.owner}}));
            }
            server_.owner = randomHex(16);
            return respond(jsonAnswer(json{{"client", server_.owner}}));
        }
        if (path_ == "api/input") {
            if (std::optional<Answer> answer = input(body)) respond(std::move(*answer));
            return;
        }
        respond(refusal(http::status::not_found, "no such page"));
    }

    // The answer, or nothing when the line was sent and its answer waits for the host.
    std::optional<Answer> input(const json& body) {
        auto client = body.find("client");
        auto line = body.find("line");
        auto move = body.find("move");
        auto since = body.find("since");
        // A drag sample is a point, [x, y], not a line.
        std::optional<AcGePoint3d> point;
        if (move != body.end() && move->is_array() && move->size() == 2 && (*move)[0].is_number() &&
            (*move)[1].is_number() && std::isfinite((*move)[0].get<double>()) &&
            std::isfinite((*move)[1].get<double>())) {
            point = AcGePoint3d((*move)[0].get<double>(), (*move)[1].get<double>(), 0);
        }
        if (client == body.end() || !client->is_string() ||
            (point ? line != body.end() : line == body.end() || !line->is_string())) {
            return refusal(http::status::bad_request,
                           "input needs a \"client\" string and a \"line\" string or a "
                           "\"move\" point [x, y]");
        }
        if (since != body.end() && !since->is_number_unsigned()) {
            return refusal(http::status::bad_request, "since must be a byte count");
        }
        const std::string text = point ? "" : line->get<std::string>();
        if (text.size() > kLineLimit) {
            return refusal(http::status::payload_too_large,
                           "a line is at most " + std::to_string(kLineLimit) + " bytes");
        }
        for (unsigned char c : text) {
            if (c < 0x20 && c != '\t') {
                return refusal(http::status::bad_request, "one line, without control characters");
            }
        }
        if (server_.owner.empty() ||
            !sameSecret(client->get_ref<const std::string&>(), server_.owner)) {
            return refusal(http::status::conflict,
                           "another tab drives this session; reload this one to take it over");
        }
        std::uint64_t asked = 0;
        switch (point ? server_.channel.sendMove(*point, asked)
                      : server_.channel.send(text, asked)) {
            case PageChannel::Sent::Busy:
                return refusal(http::status::conflict,
                               "the host is still busy with the previous line");
            case PageChannel::Sent::Stopped:
                return refusal(http::status::service_unavailable, "tvrhost has stopped");
            case PageChannel::Sent::Queued:
                break;
        }
        since_ = since == body.end() ? 0 : since->get<std::uint64_t>();
        awaitHost(Awaiting::LineAnswer, asked);
        return std::nullopt;
    }

    // Leaves the request waiting for the host: lookAgain() answers it when the watcher or the
    // timer calls, or at once when what it waits for is there already.
    void awaitHost(Awaiting what, std::uint64_t ticket) {
        awaiting_ = what;
        ticket_ = ticket;
        server_.waiting.insert(this);
        timer_.expires_after(kAnswerTimeout);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->lookAgain(true);
        });
        lookAgain(false);
    }

    // Refuses a request whose head did not pass, and closes the connection after the answer.
    void refuse(http::status status, const std::string& message) {
        closeAfter_ = true;
        respond(refusal(status, message));
    }

    void respond(Answer answer) {
        if (closed_) return;
        const bool keepAlive = !closeAfter_ && !hasBody_ && !server_.stopping &&
                               parser_->is_header_done() && parser_->keep_alive();
        response_ = {};
        response_.result(answer.status);
        response_.version(parser_->is_header_done() ? parser_->get().version() : 11);
        response_.set(http::field::cache_control,
                      answer.cached ? "private, max-age=86400" : "no-store");
        response_.set("X-Content-Type-Options", "nosniff");
        response_.set("Referrer-Policy", "no-referrer");
        response_.set("Content-Security-Policy",
                      "default-src 'self'; img-src 'self' data: blob:; worker-src 'self' blob:; "
                      "frame-ancestors 'none'");
        response_.set(http::field::content_type, answer.type);
        for (const auto& [field, value] : answer.headers) response_.set(field, value);
        response_.keep_alive(keepAlive);
        body_ = std::move(answer);
        if (!body_.made) {
            std::size_t size = 0;
            for (std::string_view piece : body_.pieces) size += piece.size();
            response_.content_length(size);
        } else if (head_) {
            body_.made = nullptr;  // its length is not known before it is made
        } else {
            response_.chunked(true);
        }
        piece_ = 0;
        if (head_) body_.pieces.clear();
        serializer_.emplace(response_);
        writeSome();
    }

    // The answer goes out a part at a time, each of at most kPartSize bytes and within
    // kWriteTimeout: a part of a large piece as it is, small pieces gathered into one (a drawing
    // without some of its records is hundreds of thousands of them).
    void writeSome() {
        while (piece_ < body_.pieces.size() && body_.pieces[piece_].empty()) ++piece_;
        auto& body = response_.body();
        if (body_.made) {
            part_ = body_.made();
            body.data = const_cast<char*>(part_.data());  // read only: buffer_body's type
            body.size = part_.size();
            body.more = !part_.empty();
        } else if (piece_ < body_.pieces.size() && body_.pieces[piece_].size() < kGathered) {
            gathered_.clear();
            // What they were gathered from is told as one span when they lie in order in
            // memory, as the parts of one buffer do: telling each on its own took longer than
            // sending them.
            const char* spanBegin = body_.pieces[piece_].data();
            const char* spanEnd = spanBegin;
            bool inOrder = true;
            while (piece_ < body_.pieces.size() &&
                   gathered_.size() + body_.pieces[piece_].size() <= kPartSize) {
                const std::string_view piece = body_.pieces[piece_++];
                gathered_ += piece;
                inOrder = inOrder && std::less_equal<>()(spanEnd, piece.data());
                if (inOrder) spanEnd = piece.data() + piece.size();
            }
            if (body_.sent && inOrder) {
                body_.sent({spanBegin, static_cast<std::size_t>(spanEnd - spanBegin)});
            }
            part_ = {};
            body.data = gathered_.data();
            body.size = gathered_.size();
            body.more = true;
        } else if (piece_ < body_.pieces.size()) {
            std::string_view& rest = body_.pieces[piece_];
            part_ = rest.substr(0, kPartSize);
            rest.remove_prefix(part_.size());
            body.data = const_cast<char*>(part_.data());  // read only: buffer_body's type
            body.size = part_.size();
            body.more = true;
        } else {
            part_ = {};
            body.data = nullptr;
            body.size = 0;
            body.more = false;
        }
        stream_.expires_after(kWriteTimeout);
        http::async_write(
            stream_, *serializer_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->written(ec); });
    }

    void written(beast::error_code ec) {
        if (closed_) return;
        if (ec == http::error::need_buffer) {
            if (body_.sent && !part_.empty()) body_.sent(part_);
            return writeSome();
        }
        if (ec) return close();
        if (!serializer_->is_done()) return writeSome();
        const bool keepAlive = response_.keep_alive();
        serializer_.reset();
        response_ = {};
        body_ = {};
        part_ = {};
        gathered_ = {};
        stream_.expires_never();
        if (keepAlive) return awaitRequest();
        drain();
    }

    // Closes once the client has stopped sending, or after kDrainTime: closing while its bytes
    // still come would reset the connection, which can take the answer with it.
    void drain() {
        // Done with, so the first to go when the connections are at their limit.
        idleAt_ = server_.idle.insert(server_.idle.begin(), this);
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kDrainTime);
        buffer_.clear();
        discard();
    }

    void discard() {
        stream_.async_read_some(buffer_.prepare(kHeaderLimit),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->close();
                                    self->discard();
                                });
    }

    Server& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    // An upload under way: its parser (the request's, its body now going to the file), the
    // file, the name it is to get and the piece its body is read into.
    std::optional<http::request_parser<http::buffer_body>> uploadParser_;
    std::optional<UploadFile> upload_;
    std::string uploadName_;
    std::vector<char> uploadPiece_;
    std::optional<std::list<Connection*>::iterator> idleAt_;
    bool closed_ = false;

    std::string path_;  // after the token
    std::string query_;
    bool linesApart_ = false;  // the drawing asked for without its plain lines
    bool head_ = false;        // a HEAD request: the answer's head alone
    bool hasBody_ = false;     // a body that is not read yet
    bool closeAfter_ = false;  // the connection closes once the answer is out

    Awaiting awaiting_ = Awaiting::Nothing;
    std::uint64_t ticket_ = 0;
    std::uint64_t since_ = 0;
    net::steady_timer timer_;

    http::response<http::buffer_body> response_;
    Answer body_;             // the pieces still to send, and what keeps them valid
    std::size_t piece_ = 0;   // the piece being sent
    std::string_view part_;   // the part of it response_'s body shows, unless gathered
    std::string gathered_;    // small pieces gathered into one part
    std::optional<http::response_serializer<http::buffer_body>> serializer_;
};

}  // namespace

void WebServer::Impl::accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of file handles, maybe: try again shortly rather than spin.
            acceptAgain.expires_after(100ms);
            acceptAgain.async_wait([this](beast::error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        if (open >= kConnectionLimit) {
            if (idle.empty()) {
                beast::error_code ignored;
                socket.close(ignored);
                return accept();
            }
            idle.front()->close();
        }
        std::make_shared<Connection>(*this, std::move(socket))->start();
        accept();
    });
}

void WebServer::Impl::lookAgain() {
    std::vector<Connection*> now(waiting.begin(), waiting.end());
    for (Connection* connection : now) {
        if (waiting.count(connection) > 0) connection->lookAgain(false);
    }
}

void WebServer::Impl::beginStop() {
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    acceptAgain.cancel();
    while (!idle.empty()) idle.front()->close();
    std::vector<Connection*> now(waiting.begin(), waiting.end());
    for (Connection* connection : now) connection->lookAgain(true);
    if (open == 0) return;
    stopTimer.expires_after(kStopTime);
    stopTimer.async_wait([this](beast::error_code ec) {
        if (!ec) context.stop();
    });
}

standin::Result<std::unique_ptr<WebServer>> WebServer::start(const Config& config,
                                                             PageChannel& channel) {
    using standin::Failure;
    auto impl = std::make_unique<Impl>(config, channel);
    for (const StaticFile& file : kPageFiles) {
        std::ifstream in(config.root / file.name, std::ios::binary);
        if (!in) {
            return Failure{
                "the page is not built: " + (config.root / file.name).string() +
                " is missing (tools/setup.sh installs what it needs, the build makes it)"};
        }
        impl->files[file.name] = std::make_shared<const std::string>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (config.port < 0 || config.port > 65535) {
        return Failure{"port " + std::to_string(config.port) + " is not a TCP port (0 to 65535)"};
    }
    const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"),
                                 static_cast<unsigned short>(config.port));
    beast::error_code ec;
    tcp::acceptor& acceptor = impl->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec && !prepareListeningSocket(static_cast<std::uintptr_t>(acceptor.native_handle()))) {
        ec = net::error::invalid_argument;
    }
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        return Failure{"cannot listen on 127.0.0.1:" + std::to_string(config.port) +
                       " (is another program using it?)"};
    }
    impl->port = acceptor.local_endpoint().port();
    impl->base = "/t/" + impl->token + "/";
    impl->url = "http://127.0.0.1:" + std::to_string(impl->port) + impl->base;
    Impl* self = impl.get();
    channel.setWatcher([self] { net::post(self->context, [self] { self->lookAgain(); }); });
    self->accept();
    impl->thread = std::thread([self] {
        // A handler that throws has failed its own request only; the others go on.
        for (;;) {
            try {
                self->context.run();
                break;
            } catch (const std::exception&) {
            }
        }
        self->running = false;
    });
    return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() { stop(); }

const std::string& WebServer::url() const { return impl_->url; }

void WebServer::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->channel.setWatcher(nullptr);
    net::post(impl_->context, [self = impl_.get()] { self->beginStop(); });
    impl_->thread.join();
}

}  // namespace tvrhost
