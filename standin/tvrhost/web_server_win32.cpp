// The web server (web_server.h) in the Windows build: not there. Debian builds cpp-httplib as a
// Linux library only (its header declares what the library defines), so --serve says that the
// page is served by the Linux build only, and tvrhost stops.
#include "web_server.h"

namespace tvrhost {

struct WebServer::Impl {
    std::string url;
};

standin::Result<std::unique_ptr<WebServer>> WebServer::start(const Config&, PageChannel&) {
    return standin::Failure{
        "--serve is not available in the Windows build: the page is served by the Linux build "
        "only"};
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebServer::~WebServer() = default;
const std::string& WebServer::url() const { return impl_->url; }
void WebServer::stop() {}

}  // namespace tvrhost
