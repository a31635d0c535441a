#include "web_server.h"

#include <httplib.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

namespace tvrhost {

namespace {

using nlohmann::json;

constexpr std::size_t kLineLimit = 64 * 1024;        // as long as a terminal line may be
constexpr std::size_t kRequestLimit = 256 * 1024;    // a line, JSON-quoted, with room to spare
constexpr auto kAnswerTimeout = std::chrono::seconds(30);
constexpr int kServerThreads = 16;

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

std::string randomHex(std::size_t bytes) {
    std::random_device device;  // getrandom() on Linux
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
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

const char* askingName(Asking asking) {
    switch (asking) {
        case Asking::Command: return "command";
        case Asking::Pick: return "pick";
        case Asking::Drag: return "drag";
        case Asking::Stopped: return "stopped";
    }
    return "stopped";
}

// Text from the drawing may hold bytes that are not UTF-8; they are replaced, never refused.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Sends body as it is. cpp-httplib compresses a text/* body handed to it whole on every request,
// with brotli at its slowest setting: seconds for the page's script, and nothing gained over the
// loopback. A body of known length from a content provider goes out uncompressed, and a shared
// one (the drawing) is not copied.
void sendAsIs(httplib::Response& res, std::shared_ptr<const std::string> body, const char* type) {
    if (body->empty()) return res.set_content("", type);
    std::size_t size = body->size();
    res.set_content_provider(
        size, type,
        [body = std::move(body)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, length);
        });
}

}  // namespace

struct WebServer::Impl {
    Config config;
    PageChannel& channel;
    std::string token = randomHex(16);
    std::string base;  // "/t/TOKEN/"
    std::string url;
    int port = 0;
    std::map<std::string, std::shared_ptr<const std::string>> files;
    httplib::Server server;
    std::thread thread;

    std::mutex ownerMutex;
    std::string owner;  // the client that drives the host; empty until one claims it

    Impl(Config c, PageChannel& ch) : config(std::move(c)), channel(ch) {}

    static void reply(httplib::Response& res, int status, const json& body) {
        res.status = status;
        res.set_content(dump(body), "application/json; charset=utf-8");
    }
    static void refuse(httplib::Response& res, int status, const std::string& message) {
        reply(res, status, json{{"error", message}});
    }

    // Only this server's own address, by number or by name: a foreign Host is DNS rebinding.
    bool ownHost(const std::string& host) const {
        std::string p = ":" + std::to_string(port);
        return host == "127.0.0.1" + p || host == "localhost" + p;
    }
    bool ownOrigin(const std::string& origin) const {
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
            {"drag", state.dragged.empty() ? json(nullptr) : json::parse(state.dragged)},
            {"revision", state.revision},
            {"modified", state.modified},
            {"name", config.drawingName},
            {"output", output},
            {"outputStart", start},
            {"outputEnd", state.outputEnd()},
        };
    }

    // A whole number parameter; 0 when it is not given.
    static std::optional<std::uint64_t> numberParam(const httplib::Request& req, const char* name) {
        if (!req.has_param(name)) return 0;
        std::string text = req.get_param_value(name);
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }

    // Runs before the body is read: a refused request is answered without reading it.
    bool refused(const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data: blob:; worker-src 'self' blob:; "
                       "frame-ancestors 'none'");
        if (!ownHost(req.get_header_value("Host"))) {
            refuse(res, 403, "this server answers only to its own address");
        } else if (req.has_header("Origin") && !ownOrigin(req.get_header_value("Origin"))) {
            refuse(res, 403, "requests from other sites are refused");
        } else if (req.get_header_value("Sec-Fetch-Site") == "cross-site") {
            refuse(res, 403, "requests from other sites are refused");
        } else if (!req.path.starts_with("/t/") ||
                   !sameSecret(req.path.substr(0, std::min(req.path.size(), base.size())), base)) {
            refuse(res, 404, "no such page: open the URL that tvrhost printed");
        } else if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
            res.set_header("Allow", "GET, HEAD, POST");
            refuse(res, 405, "method not allowed");
        } else {
            return false;
        }
        return true;
    }

    void get(const std::string& path, const httplib::Request& req, httplib::Response& res) {
        std::string name = path.empty() ? "index.html" : path;
        for (const StaticFile& file : kPageFiles) {
            if (name == file.name) {
                // The page does not change while the server runs, and its URL holds the token.
                res.headers.erase("Cache-Control");
                res.set_header("Cache-Control", "private, max-age=86400");
                sendAsIs(res, files.at(file.name), file.type);
                return;
            }
        }
        if (path == "api/state") {
            std::optional<std::uint64_t> since = numberParam(req, "since");
            if (!since) return refuse(res, 400, "since must be a byte count");
            return reply(res, 200, stateJson(channel.state(), *since));
        }
        if (path == "api/labels") {
            PageState state = channel.state();
            // The page asks for them as it opens, maybe before the drawing's first revision.
            res.set_header("X-Revision", std::to_string(state.revision));
            res.set_content("{\"labels\":" + (state.labels ? *state.labels : std::string("[]")) + "}",
                            "application/json; charset=utf-8");
            return;
        }
        if (path == "api/added" || path == "api/added.dxf") {
            std::optional<std::uint64_t> revision = numberParam(req, "revision");
            if (!revision) return refuse(res, 400, "revision must be a whole number");
            PageState state = channel.state();
            const DrawingChange* change = nullptr;
            if (state.changes) {
                for (const DrawingChange& c : *state.changes) {
                    if (c.revision == *revision) change = &c;
                }
            }
            if (!change) return refuse(res, 404, "that change is not kept: read the whole drawing");
            if (path == "api/added.dxf") return sendAsIs(res, change->dxf, "application/dxf");
            res.set_content("{\"labels\":" + *change->labels + "}", "application/json; charset=utf-8");
            return;
        }
        if (path == "api/drawing.dxf") {
            standin::Result<PageChannel::Copy> copy = channel.drawing(kAnswerTimeout);
            if (!copy) return refuse(res, 503, copy.error());
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + safeFileName(config.drawingName) + "\"");
            // The page's worker reads the drawing without asking the state first.
            res.set_header("X-Revision", std::to_string(copy->revision));
            sendAsIs(res, copy->bytes, "application/dxf");
            return;
        }
        refuse(res, 404, "no such page");
    }

    void post(const std::string& path, const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Content-Type").find("application/json") != 0) {
            return refuse(res, 415, "send JSON (Content-Type: application/json)");
        }
        json body = json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return refuse(res, 400, "the body is not a JSON object");
        }
        if (path == "api/claim") {
            std::lock_guard lock(ownerMutex);
            owner = randomHex(16);
            return reply(res, 200, json{{"client", owner}});
        }
        if (path == "api/input") return input(body, res);
        refuse(res, 404, "no such page");
    }

    void input(const json& body, httplib::Response& res) {
        auto client = body.find("client");
        auto line = body.find("line");
        auto since = body.find("since");
        if (client == body.end() || !client->is_string() || line == body.end() ||
            !line->is_string()) {
            return refuse(res, 400, "input needs \"client\" and \"line\" strings");
        }
        if (since != body.end() && !since->is_number_unsigned()) {
            return refuse(res, 400, "since must be a byte count");
        }
        const std::string& text = line->get_ref<const std::string&>();
        if (text.size() > kLineLimit) {
            return refuse(res, 413, "a line is at most " + std::to_string(kLineLimit) + " bytes");
        }
        for (unsigned char c : text) {
            if (c < 0x20 && c != '\t') return refuse(res, 400, "one line, without control characters");
        }
        {
            std::lock_guard lock(ownerMutex);
            if (owner.empty() || !sameSecret(client->get_ref<const std::string&>(), owner)) {
                return refuse(res, 409,
                              "another tab drives this session; reload this one to take it over");
            }
        }
        PageState after;
        switch (channel.send(text, kAnswerTimeout, after)) {
            case PageChannel::Sent::Busy:
                return refuse(res, 409, "the host is still busy with the previous line");
            case PageChannel::Sent::Stopped:
                return refuse(res, 503, "tvrhost has stopped");
            case PageChannel::Sent::TimedOut:
            case PageChannel::Sent::Answered:
                break;
        }
        reply(res, 200, stateJson(after, since == body.end() ? 0 : since->get<std::uint64_t>()));
    }

    // Quotes and control characters would end the header's file name early.
    static std::string safeFileName(const std::string& name) {
        std::string out;
        for (char c : name) out += (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
        return out;
    }
};

standin::Result<std::unique_ptr<WebServer>> WebServer::start(const Config& config,
                                                             PageChannel& channel) {
    using standin::Failure;
    auto impl = std::make_unique<Impl>(config, channel);
    for (const StaticFile& file : kPageFiles) {
        std::ifstream in(config.root / file.name, std::ios::binary);
        if (!in) {
            return Failure{"the page is not built: " + (config.root / file.name).string() +
                           " is missing (tools/setup.sh installs what it needs, the build makes it)"};
        }
        impl->files[file.name] =
            std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>());
    }
    if (config.port < 0 || config.port > 65535) {
        return Failure{"port " + std::to_string(config.port) + " is not a TCP port (0 to 65535)"};
    }
    httplib::Server& server = impl->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    server.set_payload_max_length(kRequestLimit);
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    Impl* self = impl.get();
    server.set_pre_routing_handler([self](const httplib::Request& req, httplib::Response& res) {
        return self->refused(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
    });
    // Every path that passed the checks starts with the token.
    server.Get(".*", [self](const httplib::Request& req, httplib::Response& res) {
        self->get(req.path.substr(self->base.size()), req, res);
    });
    server.Post(".*", [self](const httplib::Request& req, httplib::Response& res) {
        self->post(req.path.substr(self->base.size()), req, res);
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            Impl::refuse(res, 500, "the request could not be handled");
        });
    int port = config.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", config.port) ? config.port : -1);
    if (port <= 0) {
        return Failure{"cannot listen on 127.0.0.1:" + std::to_string(config.port) +
                       " (is another program using it?)"};
    }
    impl->port = port;
    impl->base = "/t/" + impl->token + "/";
    impl->url = "http://127.0.0.1:" + std::to_string(port) + impl->base;
    impl->thread = std::thread([self] { self->server.listen_after_bind(); });
    return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebServer::~WebServer() { stop(); }

const std::string& WebServer::url() const { return impl_->url; }

void WebServer::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server.stop();
    impl_->thread.join();
}

}  // namespace tvrhost
