#include "options.h"

#include <charconv>
#include <cstddef>

namespace tvrhost {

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
    "  --script FILE         read commands and answers from FILE (- for standard input);\n"
    "                        a line may be up to 64 KiB long\n"
    "  --serve               show the drawing in a web page on this machine and take the\n"
    "                        commands and answers from it; prints the page's address\n"
    "  --port N              the port --serve listens on, on 127.0.0.1 only (default 0:\n"
    "                        a free one)\n"
    "  --module PATH         load this module instead of the Tovrandi.arx beside tvrhost\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n"
    "\n"
    "Answers, one per line: pick HANDLE [HANDLE...] | pick X,Y | window X1,Y1 X2,Y2 |\n"
    "none | move X,Y | click X,Y | escape (and error, fail [STATUS] for testing); help at any\n"
    "prompt lists them. Blank lines and lines starting with # are skipped. At a terminal, Esc\n"
    "cancels a prompt and Ctrl-C the running command; at the Command: prompt Ctrl-C and\n"
    "Ctrl-D do what quit does.\n"
    "\n"
    "Exit status: 0 success, 1 failure (unreadable drawing or module, failed save, bad\n"
    "script line), 2 bad usage.\n";

namespace {

// The value of an option that takes one: "--opt=value" or the next argument.
bool takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
               std::string& value, std::string& error) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        error = "option " + std::string(name) + " needs a value";
        return false;
    }
    if (value.empty()) {
        error = "option " + std::string(name) + " needs a value";
        return false;
    }
    return true;
}

bool isOption(const std::string& arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.size() > name.size() &&
                           arg[name.size()] == '=' && name.starts_with("--"));
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    std::vector<std::string> drawings;
    bool optionsEnded = false;
    bool portGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        } else if (arg == "-o" || isOption(arg, "--output")) {
            if (!takeValue(args, i, arg == "-o" ? "-o" : "--output", o.output, parsed.error))
                return parsed;
        } else if (isOption(arg, "--script")) {
            if (!takeValue(args, i, "--script", o.script, parsed.error)) return parsed;
        } else if (isOption(arg, "--module")) {
            if (!takeValue(args, i, "--module", o.module, parsed.error)) return parsed;
        } else if (arg == "--serve") {
            o.serve = true;
        } else if (isOption(arg, "--port")) {
            std::string value;
            if (!takeValue(args, i, "--port", value, parsed.error)) return parsed;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), o.port);
            if (ec != std::errc() || end != value.data() + value.size() || o.port < 0 ||
                o.port > 65535) {
                parsed.error = "--port takes a number from 0 to 65535, got " + value;
                return parsed;
            }
            portGiven = true;
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    if (o.help || o.version) return parsed;
    if (portGiven && !o.serve) {
        parsed.error = "--port goes with --serve";
        return parsed;
    }
    if (o.serve && !o.script.empty()) {
        parsed.error = "--serve and --script do not go together: the page gives the commands";
        return parsed;
    }
    if (drawings.empty()) {
        parsed.error = "no drawing given";
    } else if (drawings.size() > 1) {
        parsed.error = "one drawing at a time, got " + std::to_string(drawings.size());
    } else {
        o.drawing = drawings.front();
    }
    return parsed;
}

}  // namespace tvrhost
