/*
 * Turns the argument list into an Options in one pass from left to right, then checks the
 * combinations that no single argument can show. Options with a value go through isOption() and
 * takeValue(), which moves the loop's index on when the value is the next argument. The first bad
 * argument ends the parsing with its message, and a repeated option keeps its last value. The
 * usage text is plain data that the parsing does not read.
 */
#include "options.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tvrhost {

// The defaults named in the text, port 0 and 1G, are the initial values in Options, so the two
// change together. The array is visible to other sources only through the extern declaration in
// options.h, as a const at namespace scope is otherwise internal.
const char kUsage[] =
    "Usage: tvrhost [options] DRAWING.dxf\n"
    "\n"
    "Opens DRAWING.dxf, loads the Tovrandi module and runs commands at the \"Command: \"\n"
    "prompt: tvr, and the host's own commands (type help). Commands and the answers to a\n"
    "command's prompts come from the terminal, or from a script for batch runs.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.dxf  the output drawing: `save` writes it, and a script that ends\n"
    "                        with unsaved changes is saved to it\n"
    "  --overwrite           allow writing over DRAWING.dxf (without -o, `save` writes it)\n"
    "  --no-backup           do not keep a file that a save replaces as FILE.bak\n"
    "  --recover             recover the unsaved work of an earlier session on DRAWING.dxf\n"
    "                        that did not end cleanly, without asking\n"
    "  --discard-recovery    drop that work without asking\n"
    "  --script FILE         read commands and answers from FILE (- for standard input);\n"
    "                        a line may be up to 64 KiB long\n"
    "  --serve               show the drawing in a web page on this machine and take the\n"
    "                        commands and answers from it; prints the page's address\n"
    "  --port N              the port --serve listens on, on 127.0.0.1 only (default 0:\n"
    "                        a free one)\n"
    "  --upload-limit SIZE   the largest drawing that may be dropped onto the page, in\n"
    "                        bytes or with K, M or G (KiB, MiB, GiB); default 1G\n"
    "  --module PATH         load this module instead of the Tovrandi.arx that comes with it\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n"
    "\n"
    "Answers, one per line: pick HANDLE [HANDLE...] | pick X,Y | window X1,Y1 X2,Y2 |\n"
    "none | move X,Y | click X,Y | escape (and error, fail [STATUS] for testing); help at any\n"
    "prompt lists them. Blank lines and lines starting with # are skipped. At a terminal, Esc\n"
    "cancels a prompt and Ctrl-C the running command; at the Command: prompt Ctrl-C and\n"
    "Ctrl-D do what quit does.\n"
    "\n"
    "Every change is kept in a journal in the user's state folder until the session ends\n"
    "cleanly, so that work lost to a crash is recovered at the next start.\n"
    "\n"
    "Exit status: 0 success, 1 failure (unreadable drawing or module, failed save, bad\n"
    "script line), 2 bad usage.\n";

namespace {

// The value of an option that takes one: "--opt=value" or the next argument.
standin::Result<std::string> takeValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name) {
    const std::string& arg = args[i];
    std::string value;
    // For --output=a.dxf the name has 8 characters, so index 8 holds the = and the value starts at
    // 9. With nothing after the = the value stays empty, and the next argument is not tried.
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: `--script -` needs that, and `-o
        // --serve` makes --serve the output name. Advancing the caller's index keeps the loop from
        // reading the value again as an argument of its own.
        value = args[++i];
    }
    // An empty argument, an = with nothing after it and an option at the end of the list all
    // arrive here.
    if (value.empty()) return standin::Failure{"option " + std::string(name) + " needs a value"};
    return value;
}

// The character after the name must be =, so --port=80 matches --port and --portable does not. The
// short -o is compared by the caller, and -o=x ends as an unknown option.
bool isOption(const std::string& arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.size() > name.size() &&
                           arg[name.size()] == '=' && name.starts_with("--"));
}

// A size in bytes, or in KiB, MiB or GiB with K, M or G after the number: 1048576, 512M, 2G.
std::optional<std::uint64_t> parseSize(const std::string& text) {
    std::uint64_t value = 0;
    const char* last = text.data() + text.size();
    // For an unsigned type from_chars takes digits only, so a sign or a leading blank is refused.
    // It leaves `end` at the first character that is not a digit, for 512M at the M.
    auto [end, ec] = std::from_chars(text.data(), last, value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    int shift = 0;
    if (end != last) {
        // Stepping past the letter lets the check below see whether anything follows it: 2G ends
        // at `last`, 2GB does not.
        switch (*end++) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                return std::nullopt;
        }
    }
    // The bound is tested before the shift, which would silently drop the high bits. With G the
    // largest number allowed is 17179869183; 512M passes and gives 512 << 20 = 536870912.
    if (end != last || value == 0 || value > (UINT64_MAX >> shift)) return std::nullopt;
    return value << shift;
}

}  // namespace

standin::Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    using standin::Failure;
    std::vector<std::string> drawings;
    bool optionsEnded = false;
    bool portGiven = false;
    bool uploadLimitGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After -- everything counts as a drawing, so a file named -a.dxf can be given. A lone -
        // and an empty argument land here too; how many there are is checked after the loop.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            drawings.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--overwrite") {
            o.overwrite = true;
        } else if (arg == "--no-backup") {
            o.backup = false;
        } else if (arg == "--recover") {
            o.recover = true;
        } else if (arg == "--discard-recovery") {
            o.discardRecovery = true;
        } else if (arg == "-o" || isOption(arg, "--output")) {
            standin::Result<std::string> value =
                takeValue(args, i, arg == "-o" ? "-o" : "--output");
            if (!value) return Failure{value.error()};
            o.output = *value;
        } else if (isOption(arg, "--script")) {
            standin::Result<std::string> value = takeValue(args, i, "--script");
            if (!value) return Failure{value.error()};
            o.script = *value;
        } else if (isOption(arg, "--module")) {
            standin::Result<std::string> value = takeValue(args, i, "--module");
            if (!value) return Failure{value.error()};
            o.module = *value;
        } else if (isOption(arg, "--port")) {
            standin::Result<std::string> value = takeValue(args, i, "--port");
            if (!value) return Failure{value.error()};
            const char* last = value->data() + value->size();
            auto [end, ec] = std::from_chars(value->data(), last, o.port);
            // The port is a signed int, so from_chars accepts -1 and the range check has to refuse
            // it. 80x fails because `end` stops at the x, and a number too large for an int comes
            // back as an error in `ec`.
            if (ec != std::errc() || end != last || o.port < 0 || o.port > 65535) {
                return Failure{"--port takes a number from 0 to 65535, got " + *value};
            }
            portGiven = true;
        } else if (isOption(arg, "--upload-limit")) {
            standin::Result<std::string> value = takeValue(args, i, "--upload-limit");
            if (!value) return Failure{value.error()};
            std::optional<std::uint64_t> size = parseSize(*value);
            if (!size) {
                return Failure{
                    "--upload-limit takes a size above 0 in bytes, or with K, M or G "
                    "(512M), got " +
                    *value};
            }
            o.uploadLimit = *size;
            uploadLimitGiven = true;
        } else if (arg == "--serve") {
            o.serve = true;
        } else {
            return Failure{"unknown option " + arg};
        }
    }
    // Help and version need no drawing and pass over clashing options, but an unknown option or a
    // bad value anywhere in the list has already returned its error.
    if (o.help || o.version) return o;
    // The flag is needed because --port 0 leaves the same value as no --port at all. Checking
    // after the loop lets --port stand before or after --serve.
    if (portGiven && !o.serve) return Failure{"--port goes with --serve"};
    if (uploadLimitGiven && !o.serve) return Failure{"--upload-limit goes with --serve"};
    if (o.recover && o.discardRecovery) {
        return Failure{"--recover and --discard-recovery do not go together: choose one"};
    }
    if (o.serve && !o.script.empty()) {
        return Failure{"--serve and --script do not go together: the page gives the commands"};
    }
    if (drawings.empty()) return Failure{"no drawing given"};
    if (drawings.size() > 1) {
        return Failure{"one drawing at a time, got " + std::to_string(drawings.size())};
    }
    o.drawing = drawings.front();
    return o;
}

}  // namespace tvrhost
