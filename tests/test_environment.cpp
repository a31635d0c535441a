// Gives every test program the folders it works with, as environment variables that child
// processes inherit: TVR_BIN_DIR (the built programs and Tovrandi.arx) and TVR_SOURCE_DIR (the
// source tree). Values already set in the environment win, so a run can point elsewhere.
#include <cstdlib>

namespace {

const bool environmentSet = [] {
    setenv("TVR_BIN_DIR", TVR_BIN_DIR_DEFAULT, 0);
    setenv("TVR_SOURCE_DIR", TVR_SOURCE_DIR_DEFAULT, 0);
    return true;
}();

}  // namespace
