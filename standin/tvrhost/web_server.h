// The web server of tvrhost --serve (Boost.Beast on Boost.Asio, on Linux and Windows alike): the
// page, the drawing and the host's command line over HTTP, for a browser on the same machine.
//
// It listens on 127.0.0.1 only. Everything lives under /t/TOKEN/, TOKEN being 128 random bits
// made at start and shown in the printed URL; a request without it gets 404. A request whose Host
// is not this server's address, or whose Origin is another site's, is refused (403): another
// page in the same browser can neither drive the host nor read the drawing, even through a name
// that resolves to 127.0.0.1; a request naming two hosts gets 400. Bad requests get a 4xx with a
// JSON {"error": ...} and change nothing. Requests past the server's limits on size, time and
// connections (web_server.cpp) are refused or closed, with or without the token.
//
//   GET  /t/TOKEN/                the page (index.html; page.js, worker.js, page.css and the
//                                 fonts beside it)
//   GET  /t/TOKEN/api/state       what the host asks, its output from ?since=N on, the drawing's
//                                 revision and whether it has unsaved changes
//   GET  /t/TOKEN/api/labels      the pick regions of the labels a pick by point can hit, as
//                                 binary records (label_regions.h)
//   GET  /t/TOKEN/api/added[.dxf] ?revision=N: what that revision added, as outlines or DXF
//   GET  /t/TOKEN/api/drawing.dxf the drawing as it is now
//   GET  /t/TOKEN/api/folder      ?path=P: the folders and drawings in P (folder_listing.h);
//                                 without a path, in the current drawing's folder
//   POST /t/TOKEN/api/claim       makes the calling tab the one that drives the host; another
//                                 tab that claimed before is read-only from then on (409).
//                                 {"rejoin": CLIENT}: the tab keeps driving if CLIENT still
//                                 does, else gets 409 (a tab loaded again after `open`)
//   POST /t/TOKEN/api/input       {"client", "line", "since"}: one line, as typed at the
//                                 terminal, or {"client", "move": [x, y], "since"}: a drag
//                                 sample; answers with the state once the host asks again
//   POST /t/TOKEN/api/upload      ?client=C&name=NAME.dxf[&since=N]: a drawing dropped onto the
//                                 page, its bytes as the body (any framing, up to the upload
//                                 limit), written as it comes into the current drawing's folder
//                                 (upload_file.h) and opened there as `open` does; answers as
//                                 a line does. A file the host does not open is removed again.
//
// The server only talks to the command thread through the PageChannel; it never touches the
// drawing itself, and never waits on the channel.
//
// The page's viewer reads the drawing as api/drawing.dxf?text=utf8 gives it, and api/added.dxf:
// every text in UTF-8 and as drawn, decoded as the host reads it (dxf/utf8_drawing.h). The
// drawing is made so as it is sent, chunked, with X-Length-About the size it is made from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "page_channel.h"
#include "standin/result.h"

namespace tvrhost {

inline constexpr std::uint64_t kDefaultUploadLimit = std::uint64_t{1} << 30;

class WebServer {
  public:
    struct Config {
        int port = 0;                // 0 picks a free one
        std::filesystem::path root;  // the built page
        std::uint64_t uploadLimit =
            kDefaultUploadLimit;  // the largest drawing dropped onto the page
    };

    // Reads the page and starts listening, or says why it cannot.
    static standin::Result<std::unique_ptr<WebServer>> start(const Config& config,
                                                             PageChannel& channel);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // http://127.0.0.1:PORT/t/TOKEN/
    const std::string& url() const;
    // Stops listening and closes idle connections; answers under way get a moment to finish.
    void stop();

    struct Impl;

  private:
    explicit WebServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvrhost
