// tvrhost's command line: the options, their parsing and the usage text. Parsing never exits
// and never prints; the caller decides what to do with a usage error (exit status 2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/result.h"

namespace tvrhost {

struct Options {
    std::string drawing;     // the drawing to open
    std::string output;      // -o: where `save` writes; empty when not given
    std::string module;      // --module: empty for the Tovrandi.arx beside the executable
    std::string script;      // --script: a file of commands and answers; "-" for standard input
    bool overwrite = false;  // the input drawing may be written over
    bool backup = true;      // a file replaced by a save is kept as FILE.bak (--no-backup: not)
    bool recover = false;    // --recover: replay an earlier session's unsaved work without asking
    bool discardRecovery = false;  // --discard-recovery: drop it without asking
    bool serve = false;            // --serve: a page in the browser gives the commands and answers
    int port = 0;                  // --port: where --serve listens; 0 picks a free port
    std::uint64_t uploadLimit = std::uint64_t{1} << 30;  // --upload-limit: a dropped drawing's
                                                         // largest size, in bytes
    bool help = false;     // --help: print the usage and do nothing else
    bool version = false;  // --version: print the version and do nothing else
};

// args excludes the program name. On failure, the usage error's message.
standin::Result<Options> parseOptions(const std::vector<std::string>& args);

// The text that --help prints.
extern const char kUsage[];

}  // namespace tvrhost
