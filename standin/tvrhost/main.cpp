// tvrhost: opens a DXF drawing, loads Tovrandi.arx and runs commands typed at the "Command: "
// prompt, from a terminal, from a script, or from a web page (--serve). See options.cpp for the
// usage and host_commands.h for the rules for saving.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arx/ed.h"
#include "banner.h"
#include "command_line.h"
#include "dxf/drawing.h"
#include "host_commands.h"
#include "install_layout.h"
#include "journal.h"
#include "line_reader.h"
#include "options.h"
#include "page_channel.h"
#include "page_signals.h"
#include "page_view.h"
#include "recovery.h"
#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/label_snapshot.h"
#include "standin/module_loader.h"
#include "standin/path_text.h"
#include "standin/result.h"
#include "standin/session.h"
#include "standin/text.h"
#include "standin/undo_history.h"
#include "standin/utf.h"
#include "this_process.h"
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

AcEdCommandStack* commandStack() {
    return AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

// One line typed at "Command: ": a host command, else a command that a module registered.
void runCommandLine(tvrhost::Host& host, const std::string& line) {
    std::string_view text = standin::trimBlanks(line);
    std::size_t space = text.find_first_of(" \t");
    std::string name(text.substr(0, space));
    std::string arguments(space == std::string::npos ? ""
                                                     : standin::trimBlanks(text.substr(space)));
    if (const tvrhost::HostCommand* command = tvrhost::findHostCommand(name)) {
        command->run(host, arguments);
        return;
    }
    const standin::HostString hostName = standin::toHost(standin::fromUtf8(name));
    AcEdCommandStack* stack = commandStack();
    if (stack != nullptr && standin::lookupCommand(*stack, hostName.c_str()) != nullptr) {
        if (!arguments.empty()) {
            std::string message = name + " takes no arguments; its prompts ask for the answers";
            if (host.reader.interactive()) {
                host.print(message + ".\n");
            } else {
                host.reader.fail(host.reader.where() + ": " + message);
            }
            return;
        }
        standin::invokeCommand(*stack, hostName.c_str());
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
                                   options.script.empty() && tvrhost::standardInputIsTerminal()};
    }
    std::error_code ec;
    const std::filesystem::path script = standin::pathFromUtf8(options.script);
    if (std::filesystem::is_directory(script, ec)) {
        return standin::Failure{"cannot read script " + options.script + ": it is a folder"};
    }
    file.open(script, std::ios::binary);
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

// A yes-or-no question at the command line: asked again until the answer is one; nothing for
// Esc, Ctrl-C or the end of the input. The page shows it as a question with its two answers.
std::optional<bool> askYesOrNo(tvrhost::Host& host, tvrhost::PageChannel* page,
                               const std::string& question) {
    for (;;) {
        if (page != nullptr) page->setAsking(tvrhost::Asking::Question, question);
        tvrhost::SourceLine line = host.reader.read(question);
        if (page != nullptr) page->setAsking(tvrhost::Asking::Command, "");
        if (line.kind != tvrhost::SourceLine::Kind::Text) return std::nullopt;
        const std::string_view answer = standin::trimBlanks(line.text);
        if (standin::equalsIgnoringAsciiCase(answer, "yes") ||
            standin::equalsIgnoringAsciiCase(answer, "y")) {
            return true;
        }
        if (standin::equalsIgnoringAsciiCase(answer, "no") ||
            standin::equalsIgnoringAsciiCase(answer, "n")) {
            return false;
        }
        host.print("Answer yes or no.\n");
    }
}

// The exit status once the commands have ended: a script's bad line fails, and so does a
// failed save on the way out. A clean end removes the journal; work neither saved nor dropped
// stays in it for the next start.
int finish(tvrhost::Host& host, standin::Session& session, const std::string& name) {
    const std::string kept = "tvrhost: the unsaved changes are kept in the journal: start " +
                             std::string("tvrhost on ") + name + " again to recover them\n";
    if (host.reader.failed()) {
        if (host.modified()) {
            session.printUtf8("Script stopped; the changes were not saved.\n");
            if (host.journal.keeping()) std::cerr << kept;
        } else {
            host.journal.remove();
        }
        std::cerr << "tvrhost: the script stopped at its first bad line, " << host.reader.where()
                  << "\n";
        return kExitFailure;
    }
    if (!tvrhost::finishSession(host)) {
        if (host.journal.keeping()) std::cerr << kept;
        return kExitFailure;
    }
    host.journal.remove();
    return host.failed ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
    tvrhost::prepareStandardStreams();
    standin::Result<tvrhost::Options> parsed =
        tvrhost::parseOptions(tvrhost::programArguments(argc, argv));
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
    std::optional<tvrhost::PageSignals> signals;
    // Before any other thread starts, so that every thread inherits the blocked signals.
    if (options.serve) signals.emplace(channel);
    std::ifstream scriptFile;
    standin::Result<tvrhost::LineOrigin> origin = lineOrigin(options, channel, scriptFile);
    if (!origin) return failure(origin.error());

    dxf::ReadResult read = dxf::readDrawing(standin::pathFromUtf8(options.drawing));
    if (!read) return failure(read.error());
    dxf::Drawing& drawing = **read;
    for (const std::string& warning : drawing.warnings()) {
        std::cerr << "tvrhost: warning: " << warning << "\n";
    }
    AcDbDatabase& database = drawing.database();
    std::string modulePath =
        options.module.empty() ? standin::utf8Of(tvrhost::moduleFile()) : options.module;
    standin::Result<standin::LoadedModule> loaded = standin::loadModule(modulePath);
    if (!loaded) return failure(loaded.error());

    tvrhost::CommandLine commandLine(database, *origin, options.serve ? &channel : nullptr);
    standin::Session& session = commandLine.session();
    session.printUtf8(tvrhost::bannerLine(options.drawing, drawing.version(), database) + "\n");

    // The journal builds on the drawing as it was read; after a save over it, on that file.
    const std::filesystem::path drawingPath = standin::pathFromUtf8(options.drawing);
    std::filesystem::path savedOver;
    const auto journalHeader = [&]() -> standin::Result<tvrhost::JournalHeader> {
        if (!savedOver.empty()) return tvrhost::journalHeaderOfFile(savedOver);
        if (standin::Result<void> unchanged = drawing.document().checkUnchanged(); !unchanged) {
            return standin::Failure{unchanged.error()};
        }
        return tvrhost::journalHeader(drawingPath, drawing.document().bytes());
    };
    standin::Result<std::filesystem::path> stateFolder = tvrhost::stateFolder();
    tvrhost::Journal journal(
        stateFolder ? tvrhost::journalPath(*stateFolder, drawingPath) : std::filesystem::path(),
        journalHeader);
    if (!stateFolder) {
        std::cerr << "tvrhost: warning: " << stateFolder.error()
                  << "; this session keeps no journal (its work is not recovered after a crash)\n";
        journal.stop();
    }
    standin::UndoHistory history(database);
    tvrhost::Host host{.database = database,
                       .history = history,
                       .journal = journal,
                       .writeDrawing =
                           [&drawing, &options](const std::string& path) {
                               return dxf::saveDrawing(drawing, standin::pathFromUtf8(path),
                                                       options.backup);
                           },
                       .reader = commandLine.reader(),
                       .inputPath = options.drawing,
                       .outputPath = options.output,
                       .overwrite = options.overwrite};
    host.savedOverOpened = [&] {
        // What was saved can no longer be taken back, and a crash from here on is recovered from
        // the file as saved.
        history.clear();
        journal.remove();
        savedOver = drawingPath;
    };
    if (host.reader.interactive()) {
        tvrhost::PageChannel* page = options.serve ? &channel : nullptr;
        host.ask = [&host, page](const std::string& question) {
            return askYesOrNo(host, page, question);
        };
    }
    session.onAppend([&](AcDbObjectId id) {
        history.placed(id);
        tvrhost::keepStep(host, tvrhost::placedStep(id.handle().value(),
                                                    standin::labelSnapshot(*database.peek(id))));
    });
    std::unique_ptr<tvrhost::WebServer> server;
    if (options.serve) {
        channel.setPublisher(tvrhost::pagePublisher(
            drawing, session, [&host] { return host.modified(); },
            [&history] { return std::pair(history.canUndo(), history.canRedo()); }));
        channel.setCopier(tvrhost::drawingCopier(drawing));
        standin::Result<std::unique_ptr<tvrhost::WebServer>> started = tvrhost::WebServer::start(
            {.port = options.port,
             .root = tvrhost::pageFolder(),
             .drawingName = standin::utf8Of(standin::pathFromUtf8(options.drawing).filename())},
            channel);
        if (!started) return failure(started.error());
        server = std::move(*started);
        std::cout << "tvrhost: the drawing is at " << server->url()
                  << "\n  (open it in a browser on this machine; Ctrl-C here stops)\n"
                  << std::flush;
    }
    tvrhost::recoverEarlierSession(host,
                                   options.recover           ? tvrhost::RecoveryChoice::Recover
                                   : options.discardRecovery ? tvrhost::RecoveryChoice::Discard
                                                             : tvrhost::RecoveryChoice::Ask,
                                   journalHeader, options.drawing, std::cerr);
    runCommands(host, commandLine);
    channel.close();
    if (server) server->stop();
    return finish(host, session, options.drawing);
}
