// Listening socket options (listen_socket.h) on POSIX systems: SO_REUSEADDR, so that tvrhost
// started again on the same --port does not wait for the closed connections of the last run.
#include <sys/socket.h>

#include "listen_socket.h"

namespace tvrhost {

bool prepareListeningSocket(std::uintptr_t socket) {
    int on = 1;
    return setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

}  // namespace tvrhost
