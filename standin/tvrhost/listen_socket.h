// The options of the socket the page's server listens on, set before it binds: the platform's
// own rule for a port that was just in use. POSIX systems: listen_socket_posix.cpp; Windows:
// listen_socket_win32.cpp.
#pragma once

#include <cstdint>

namespace tvrhost {

// `socket` is the native handle (an int, or a Windows SOCKET). Returns whether the option took.
bool prepareListeningSocket(std::uintptr_t socket);

}  // namespace tvrhost
