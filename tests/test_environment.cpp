// Gives every test program the folders it works with, as environment variables that child
// processes inherit: TVR_BIN_DIR (the built programs and Tovrandi.arx) and TVR_SOURCE_DIR (the
// source tree). Values already set in the environment win, so a run can point elsewhere.
#include <cstdlib>

namespace {

void setDefault(const char* name, const char* value) {
    if (std::getenv(name) != nullptr) return;
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

const bool environmentSet = [] {
    setDefault("TVR_BIN_DIR", TVR_BIN_DIR_DEFAULT);
    setDefault("TVR_SOURCE_DIR", TVR_SOURCE_DIR_DEFAULT);
    return true;
}();

}  // namespace
