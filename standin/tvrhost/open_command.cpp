#include "open_command.h"

#include <filesystem>
#include <system_error>

#include "standin/path_text.h"

namespace tvrhost {

namespace {

// A path as Windows' "Copy as path" gives it, in double quotes, is the path inside them.
std::string unquoted(const std::string& path) {
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        return path.substr(1, path.size() - 2);
    }
    return path;
}

// Whether the current drawing's unsaved work is out of the way: saved, nothing to save, or
// dropped as the person (or, for a script, quit's rule) says.
bool workSettled(Host& host, const std::string& next) {
    if (!host.modified()) return true;
    if (!host.outputPath.empty() || host.overwrite) {
        return saveDrawing(host, host.outputPath.empty() ? host.inputPath : host.outputPath);
    }
    if (!host.reader.interactive()) return finishSession(host);  // dropped, with quit's note
    if (!host.ask) return false;
    const std::optional<bool> drop =
        host.ask("The drawing has unsaved changes and no output drawing.\nDrop them and open " +
                 next + "? (yes/no) ");
    if (drop == true) {
        host.print("Unsaved changes dropped.\n");
        return true;
    }
    return false;
}

}  // namespace

std::string defaultOutputPath(const std::string& drawing) {
    const std::filesystem::path path = standin::pathFromUtf8(drawing);
    std::filesystem::path output = path.parent_path() / path.stem();
    output += "_tvr.dxf";
    return standin::utf8Of(output);
}

void runOpen(Host& host, const std::string& arguments) {
    const std::string path = unquoted(arguments);
    if (path.empty()) {
        host.print("open needs a path: open PATH\n");
        if (!host.reader.interactive()) host.failed = true;
        return;
    }
    const bool uploaded = host.takeUpload && host.takeUpload(path);
    const auto notOpened = [&] {
        if (!uploaded) return;
        std::error_code ignored;
        std::filesystem::remove(standin::pathFromUtf8(path), ignored);
    };
    dxf::ReadResult read = dxf::readDrawing(standin::pathFromUtf8(path));
    if (!read) {
        notOpened();
        if (host.reader.interactive()) {
            host.print("Not opened: " + read.error() + "\n");
        } else {
            host.reader.fail(host.reader.where() + ": " + read.error());
        }
        return;
    }
    if (!workSettled(host, path)) {
        notOpened();
        if (host.reader.interactive()) {
            host.print("Not opened: " + path + "; the drawing stays open with its changes.\n");
        } else {
            host.reader.fail(host.reader.where() + ": " + path +
                             " not opened: the changes could not be saved");
        }
        return;
    }
    host.switchTo = Host::Switch{std::move(*read), path};
}

}  // namespace tvrhost
