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
#include "open_command.h"
#include "open_drawing.h"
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

// Commands until quit, the end of the input, a script's bad line, or `open` switching drawings.
void runCommands(tvrhost::Host& host, tvrhost::CommandLine& commandLine) {
    standin::Session& session = commandLine.session();
    while (!host.quitRequested && !host.switchTo && !host.reader.failed()) {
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

// What ties an open drawing to the command line and the page; done again for each drawing
// that `open` switches to. `printed` is how much of the transcript the page was shown before.
void attach(tvrhost::OpenDrawing& open, tvrhost::CommandLine& commandLine,
            tvrhost::PageChannel* page, std::uint64_t drawingId,
            std::shared_ptr<std::size_t> printed) {
    tvrhost::Host& host = open.host();
    standin::Session& session = commandLine.session();
    session.setDatabase(open.drawing().database());
    if (host.reader.interactive()) {
        host.ask = [&host, page](const std::string& question) {
            return askYesOrNo(host, page, question);
        };
    }
    session.onAppend([&host](AcDbObjectId id) {
        host.history.placed(id);
        tvrhost::keepStep(host,
                          tvrhost::placedStep(id.handle().value(),
                                              standin::labelSnapshot(*host.database.peek(id))));
    });
    if (page == nullptr) return;
    host.takeUpload = [page](const std::string& path) { return page->takeUpload(path); };
    const dxf::Drawing& drawing = open.drawing();
    std::error_code error;
    const std::string fullPath = standin::utf8Of(
        std::filesystem::absolute(standin::pathFromUtf8(host.inputPath), error).lexically_normal());
    tvrhost::PageChannel::Publisher view = tvrhost::pagePublisher(
        drawing, session, [&host] { return host.modified(); },
        [&host] { return std::pair(host.history.canUndo(), host.history.canRedo()); }, *printed);
    page->setPublisher(
        [view, &host, &session, drawingId, fullPath, printed](tvrhost::PageState& state) {
            view(state);
            *printed = session.transcript().size();
            state.drawingId = drawingId;
            state.drawingPath = fullPath;
            state.outputDrawing = host.outputPath;
        });
    page->setCopier(tvrhost::drawingCopier(drawing));
}

// 1 GiB, 512 MiB, 300 KiB, 1000 bytes: the largest unit that divides the size.
std::string sizeText(std::uint64_t bytes) {
    for (const auto& [shift, unit] :
         {std::pair(30, " GiB"), std::pair(20, " MiB"), std::pair(10, " KiB")}) {
        if (bytes % (std::uint64_t{1} << shift) == 0) return std::to_string(bytes >> shift) + unit;
    }
    return std::to_string(bytes) + " bytes";
}

void printWarnings(const dxf::Drawing& drawing) {
    for (const std::string& warning : drawing.warnings()) {
        std::cerr << "tvrhost: warning: " << warning << "\n";
    }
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
    printWarnings(**read);
    std::string modulePath =
        options.module.empty() ? standin::utf8Of(tvrhost::moduleFile()) : options.module;
    standin::Result<standin::LoadedModule> loaded = standin::loadModule(modulePath);
    if (!loaded) return failure(loaded.error());

    tvrhost::PageChannel* page = options.serve ? &channel : nullptr;
    tvrhost::CommandLine commandLine((*read)->database(), *origin, page);
    standin::Session& session = commandLine.session();
    session.printUtf8(
        tvrhost::bannerLine(options.drawing, (*read)->version(), (*read)->database()) + "\n");

    const standin::Result<std::filesystem::path> stateFolder = tvrhost::stateFolder();
    if (!stateFolder) {
        std::cerr << "tvrhost: warning: " << stateFolder.error()
                  << "; this session keeps no journal (its work is not recovered after a crash)\n";
    }
    auto open =
        std::make_unique<tvrhost::OpenDrawing>(std::move(*read),
                                               tvrhost::DrawingPlace{.path = options.drawing,
                                                                     .output = options.output,
                                                                     .overwrite = options.overwrite,
                                                                     .backup = options.backup},
                                               commandLine.reader(), stateFolder);
    std::uint64_t drawingId = 1;
    auto printed = std::make_shared<std::size_t>(0);
    attach(*open, commandLine, page, drawingId, printed);
    std::unique_ptr<tvrhost::WebServer> server;
    if (options.serve) {
        standin::Result<std::unique_ptr<tvrhost::WebServer>> started =
            tvrhost::WebServer::start({.port = options.port,
                                       .root = tvrhost::pageFolder(),
                                       .uploadLimit = options.uploadLimit},
                                      channel);
        if (!started) return failure(started.error());
        server = std::move(*started);
        std::cout << "tvrhost: the drawing is at " << server->url()
                  << "\n  (open it in a browser on this machine; Ctrl-C here stops)\n"
                  << "  A drawing dropped onto the page may be up to "
                  << sizeText(options.uploadLimit) << " (--upload-limit).\n"
                  << std::flush;
    }
    const auto recover = [&](tvrhost::RecoveryChoice choice) {
        tvrhost::recoverEarlierSession(
            open->host(), choice, [&open] { return open->journalHeader(); }, open->host().inputPath,
            std::cerr);
    };
    recover(options.recover           ? tvrhost::RecoveryChoice::Recover
            : options.discardRecovery ? tvrhost::RecoveryChoice::Discard
                                      : tvrhost::RecoveryChoice::Ask);
    for (;;) {
        runCommands(open->host(), commandLine);
        std::optional<tvrhost::Host::Switch> next = std::move(open->host().switchTo);
        if (!next) break;
        // The work is saved or dropped: the journal ends as at a clean quit. The new drawing is
        // checked for an earlier session's work as at start, always asking: --recover and
        // --discard-recovery were said of the drawing tvrhost started on.
        tvrhost::Host& before = open->host();
        before.journal.remove();
        const bool failed = before.failed;
        printWarnings(*next->drawing);
        session.printUtf8(
            tvrhost::bannerLine(next->path, next->drawing->version(), next->drawing->database()) +
            "\n");
        auto opened = std::make_unique<tvrhost::OpenDrawing>(
            std::move(next->drawing),
            tvrhost::DrawingPlace{.path = next->path,
                                  .output = tvrhost::defaultOutputPath(next->path),
                                  .backup = options.backup},
            commandLine.reader(), stateFolder);
        opened->host().failed = failed;
        attach(*opened, commandLine, page, ++drawingId, printed);
        open = std::move(opened);
        session.printUtf8("Output drawing: " + open->host().outputPath +
                          " (save writes it; saveas PATH chooses another)\n");
        recover(tvrhost::RecoveryChoice::Ask);
    }
    channel.close();
    if (server) server->stop();
    return finish(open->host(), session, open->host().inputPath);
}
