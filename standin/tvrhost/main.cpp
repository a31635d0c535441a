// tvrhost: opens a DXF drawing, loads Tovrandi.arx and runs commands typed at the "Command: "
// prompt, from a terminal, from a script, or from a web page (--serve). See options.cpp for the
// usage and host_commands.h for the rules for saving.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arx/ed.h"
#include "banner.h"
#include "command_line.h"
#include "dxf/drawing.h"
#include "host_commands.h"
#include "line_reader.h"
#include "options.h"
#include "page_channel.h"
#include "page_view.h"
#include "standin/inspect.h"
#include "standin/module_loader.h"
#include "standin/session.h"
#include "standin/utf.h"
#include "standin/result.h"
#include "standin/text.h"
#include "web_server.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int usageError(const std::string& message) {
    std::cerr << "tvrhost: " << message << "\nTry 'tvrhost --help' for more information.\n";
    return kExitUsage;
}

int failure(const std::string& message) {
    std::cerr << "tvrhost: " << message << "\n";
    return kExitFailure;
}

// Tovrandi.arx in the folder of the running executable.
std::string defaultModulePath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./Tovrandi.arx";
    return (self.parent_path() / "Tovrandi.arx").string();
}

// The page in the folder of the running executable.
std::filesystem::path defaultPageRoot() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("web") : self.parent_path() / "web";
}

// While the page drives the host, a thread takes the signals: Ctrl-C (SIGINT) is the terminal's
// Ctrl-C, cancelling the running command or, at "Command: ", quitting as quit does; SIGTERM ends
// the input. The signals are blocked in every other thread, so they arrive here only.
class PageSignals {
  public:
    explicit PageSignals(tvrhost::PageChannel& channel) {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGUSR1);  // ends the watch
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        thread_ = std::thread([this, &channel] {
            for (;;) {
                int signal = 0;
                if (sigwait(&set_, &signal) != 0 || signal == SIGUSR1) return;
                if (signal == SIGINT) {
                    channel.interrupt();
                } else {
                    channel.close();
                }
            }
        });
    }
    ~PageSignals() {
        pthread_kill(thread_.native_handle(), SIGUSR1);
        thread_.join();
    }
    PageSignals(const PageSignals&) = delete;
    PageSignals& operator=(const PageSignals&) = delete;

  private:
    sigset_t set_;
    std::thread thread_;
};

AcEdCommandStack* commandStack() {
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

// One line typed at "Command: ": a host command, else a command that a module registered.
void runCommandLine(tvrhost::Host& host, const std::string& line) {
    std::string_view text = standin::trimBlanks(line);
    std::size_t space = text.find_first_of(" \t");
    std::string name(text.substr(0, space));
    std::string arguments(space == std::string::npos ? "" : standin::trimBlanks(text.substr(space)));
    if (const tvrhost::HostCommand* command = tvrhost::findHostCommand(name)) {
        command->run(host, arguments);
        return;
    }
    std::u16string name16 = standin::fromUtf8(name);
    AcEdCommandStack* stack = commandStack();
    if (stack != nullptr && standin::lookupCommand(*stack, name16.c_str()) != nullptr) {
        if (!arguments.empty()) {
            std::string message = name + " takes no arguments; its prompts ask for the answers";
            if (host.reader.interactive()) {
                host.print(message + ".\n");
            } else {
                host.reader.fail(host.reader.where() + ": " + message);
            }
            return;
        }
        standin::invokeCommand(*stack, name16.c_str());
        return;
    }
    std::string message = "unknown command \"" + name + "\"";
    if (host.reader.interactive()) {
        host.print("Unknown command \"" + name + "\". Type help for the list of commands.\n");
    } else {
        host.reader.fail(host.reader.where() + ": " + message);
    }
}

// Where the lines come from: the script named, standard input, or the page. A script file is
// opened into `file`.
standin::Result<tvrhost::LineOrigin> lineOrigin(const tvrhost::Options& options,
                                                tvrhost::PageChannel& channel,
                                                std::ifstream& file) {
    if (options.serve) return tvrhost::LineOrigin{&channel.lines(), "<page>", true};
    if (options.script.empty() || options.script == "-") {
        return tvrhost::LineOrigin{&std::cin, "<stdin>",
                                   options.script.empty() && isatty(STDIN_FILENO) == 1};
    }
    std::error_code ec;
    if (std::filesystem::is_directory(options.script, ec)) {
        return standin::Failure{"cannot read script " + options.script + ": it is a folder"};
    }
    file.open(options.script, std::ios::binary);
    if (!file) {
        return standin::Failure{"cannot read script " + options.script + ": " +
                                std::strerror(errno)};
    }
    return tvrhost::LineOrigin{&file, options.script, false};
}

// Commands until quit, the end of the input, or a script's bad line.
void runCommands(tvrhost::Host& host, tvrhost::CommandLine& commandLine) {
    standin::Session& session = commandLine.session();
    while (!host.quitRequested && !host.reader.failed()) {
        // Messages of a command end without a line feed; the prompt starts a line of its own.
        const std::string& transcript = session.transcript();
        if (!transcript.empty() && transcript.back() != '\n') session.printUtf8("\n");
        commandLine.console().commandEnded();
        tvrhost::SourceLine line = host.reader.read("Command: ");
        using Kind = tvrhost::SourceLine::Kind;
        if (line.kind == Kind::End) break;
        if (line.kind == Kind::Text) {
            runCommandLine(host, line.text);
        } else if (line.kind == Kind::Interrupt || line.kind == Kind::Quit) {
            // Ctrl-C or Ctrl-D at the command prompt: quit, which asks before dropping changes.
            tvrhost::findHostCommand("quit")->run(host, "");
        }
    }
}

// The exit status once the commands have ended: a script's bad line fails, and so does a
// failed save on the way out.
int finish(tvrhost::Host& host, standin::Session& session) {
    if (host.reader.failed()) {
        if (host.modified()) session.printUtf8("Script stopped; the changes were not saved.\n");
        std::cerr << "tvrhost: the script stopped at its first bad line, " << host.reader.where()
                  << "\n";
        return kExitFailure;
    }
    if (!tvrhost::finishSession(host) || host.failed) return kExitFailure;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    standin::Result<tvrhost::Options> parsed =
        tvrhost::parseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!parsed) return usageError(parsed.error());
    const tvrhost::Options& options = *parsed;
    if (options.help) {
        std::cout << tvrhost::kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << tvrhost::versionLine() << "\n";
        return 0;
    }
    if (!options.output.empty() && !options.overwrite &&
        tvrhost::sameFile(options.output, options.drawing)) {
        return usageError("the output drawing " + options.output +
                          " is the input drawing; add --overwrite to write over it");
    }

    tvrhost::PageChannel channel;
    std::optional<PageSignals> signals;
    // Before any other thread starts, so that every thread inherits the blocked signals.
    if (options.serve) signals.emplace(channel);
    std::ifstream scriptFile;
    standin::Result<tvrhost::LineOrigin> origin = lineOrigin(options, channel, scriptFile);
    if (!origin) return failure(origin.error());

    dxf::ReadResult read = dxf::readDrawing(options.drawing);
    if (!read) return failure(read.error());
    dxf::Drawing& drawing = **read;
    for (const std::string& warning : drawing.warnings()) {
        std::cerr << "tvrhost: warning: " << warning << "\n";
    }
    AcDbDatabase& database = drawing.database();
    std::string modulePath = options.module.empty() ? defaultModulePath() : options.module;
    standin::Result<standin::LoadedModule> loaded = standin::loadModule(modulePath);
    if (!loaded) return failure(loaded.error());

    tvrhost::CommandLine commandLine(database, *origin, options.serve ? &channel : nullptr);
    standin::Session& session = commandLine.session();
    session.printUtf8(tvrhost::bannerLine(options.drawing, drawing.version(), database) + "\n");
    tvrhost::Host host{
        .database = database,
        .writeDrawing = [&drawing](const std::string& path) { return dxf::saveDrawing(drawing, path); },
        .reader = commandLine.reader(),
        .inputPath = options.drawing,
        .outputPath = options.output,
        .overwrite = options.overwrite,
        .saved = tvrhost::stateOf(database)};
    std::unique_ptr<tvrhost::WebServer> server;
    if (options.serve) {
        channel.setPublisher(
            tvrhost::pagePublisher(drawing, session, [&host] { return host.modified(); }));
        standin::Result<std::unique_ptr<tvrhost::WebServer>> started = tvrhost::WebServer::start(
            {.port = options.port,
             .root = defaultPageRoot(),
             .drawingName = std::filesystem::path(options.drawing).filename().string()},
            channel);
        if (!started) return failure(started.error());
        server = std::move(*started);
        std::cout << "tvrhost: the drawing is at " << server->url()
                  << "\n  (open it in a browser on this machine; Ctrl-C here stops)\n"
                  << std::flush;
    }
    runCommands(host, commandLine);
    channel.close();
    if (server) server->stop();
    return finish(host, session);
}
