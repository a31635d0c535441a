// Listening socket options (listen_socket.h) on Windows: SO_EXCLUSIVEADDRUSE, so that no other
// program can bind the same port and take the page's connections. Windows lets a port whose
// last connections are closing be bound again without asking.
#include <winsock2.h>

#include "listen_socket.h"

namespace tvrhost {

bool prepareListeningSocket(std::uintptr_t socket) {
    BOOL on = TRUE;
    return setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                      reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

}  // namespace tvrhost
