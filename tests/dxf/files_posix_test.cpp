// Reading and saving files on POSIX systems: what is no regular file (FIFOs, sockets, devices,
// folders), symbolic links, the longest names, and saves cut short by signals.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf/document.h"
#include "dxf/drawing.h"
#include "dxf/group_lexer.h"
#include "sample_drawings.h"
#include "standin/inspect.h"
#include "test_drawings.h"

namespace dxf {
namespace {

using testing::appendCopy;
using testing::dxfOf;
using testing::kDrawing2000;
using testing::kHeader2000;
using testing::parse;
using testing::ScratchFolder;
using testing::written;

// Anything but a regular file is refused at once: a FIFO without a writer never blocks.
TEST(DocumentTest, RefusesWhatIsNoRegularFileAtOnce) {
    namespace fs = std::filesystem;
    std::string folderName = (fs::temp_directory_path() / "tvr_read_XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(folderName.data()));
    const fs::path folder = folderName;
    ASSERT_EQ(0, mkfifo((folder / "pipe.dxf").c_str(), 0600));
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket.dxf").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {(folder / "pipe.dxf").string(),
         "cannot read the file: it is a FIFO (named pipe), not a regular file"},
        {socketPath, "cannot open the file: No such device or address"},
        {folder.string(), "cannot read the file: it is a folder"},
        {"/dev/null", "cannot read the file: it is a device, not a regular file"},
    };
    alarm(20);  // a read that blocks fails the test instead of hanging it
    for (const auto& row : cases) {
        Document document;
        EXPECT_EQ(row.path + ": " + row.why, Document::readFile(row.path, document).error());
    }
    alarm(0);
    close(listening);
    fs::remove_all(folder);
}

// Bytes that are no drawing, one endless line (an upload of anything at all), are refused from
// their first bytes: the lexer never reads on to the page after them, which faults if touched.
TEST(GroupLexerTest, RefusesOneEndlessLineFromItsFirstBytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* const mapped =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, mapped);
    char* const bytes = static_cast<char*>(mapped);
    for (const std::string_view start : {"", "  0\nSECTION\n  2\nENTITIES\n", " 1"}) {
        std::memset(bytes, 'x', 2 * page);
        std::memcpy(bytes, start.data(), start.size());
        ASSERT_EQ(0, mprotect(bytes + page, page, PROT_NONE));
        GroupLexer lexer(std::string_view(bytes, 2 * page), 0, 1);
        Group group;
        while (lexer.next(group) == GroupLexer::Outcome::kGroup) {
        }
        EXPECT_EQ(0, lexer.malformed().what.find("expected a group code, got '")) << start;
        ASSERT_EQ(0, mprotect(bytes + page, page, PROT_READ | PROT_WRITE));
    }
    munmap(mapped, 2 * page);
}

TEST(DrawingTest, SavesWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    ScratchFolder folder;
    auto drawing = parse(kDrawing2000);
    appendCopy(*drawing, 0x2A, u"1", {0, 0, 0});
    const std::string expected = written(*drawing);

    // Over an existing file: replaced whole, its permissions kept, no temporary file left.
    const fs::path target = folder / "plan.dxf";
    { std::ofstream(target) << "old"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ("", saveDrawing(*drawing, target).error());
    EXPECT_EQ(expected, testing::readFile(target));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(target).permissions() & fs::perms::all);
    EXPECT_EQ("plan.dxf", folder.names());

    // Failures say why and leave what was there.
    const fs::path nowhere = folder / "missing" / "plan.dxf";
    EXPECT_EQ(
        nowhere.string() + ": cannot create a temporary file beside it: No such file or directory",
        saveDrawing(*drawing, nowhere).error());
    drawing->database().appendToModelSpace(standin::makeEntity(u"CIRCLE").release());
    EXPECT_EQ(target.string() +
                  ": the added CIRCLE entity 41 cannot be written: only TEXT and "
                  "MTEXT labels can be added to a DXF file",
              saveDrawing(*drawing, target).error());
    EXPECT_EQ(expected, testing::readFile(target));
    EXPECT_EQ("plan.dxf", folder.names());
}

// Only a regular file is replaced; symbolic links lead to the file they name and stay links.
TEST(DrawingTest, SavesOnlyOverRegularFilesThroughSymbolicLinks) {
    namespace fs = std::filesystem;
    auto drawing = parse(kDrawing2000);
    const std::string saved = written(*drawing);
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
        const char* save;                                        // the path saved to
        const char* error;   // after "PATH: ", empty when it saves
        const char* result;  // the file that then holds the drawing
    } rows[] = {
        {"a folder", {}, "folder", "it is a folder; only a regular file is replaced", ""},
        {"a FIFO",
         {},
         "pipe",
         "it is a FIFO (named pipe), not a regular file; only a regular "
         "file is replaced",
         ""},
        {"a socket",
         {},
         "socket",
         "it is a socket, not a regular file; only a regular file is "
         "replaced",
         ""},
        {"a link to a FIFO",
         {{"link", "pipe"}},
         "link",
         "it is a FIFO (named pipe), not a regular file; only a regular file is replaced",
         ""},
        {"a link loop", {{"a", "b"}, {"b", "a"}}, "a", "its symbolic links form a loop", ""},
        {"a link to itself", {{"self", "self"}}, "self", "its symbolic links form a loop", ""},
        {"a link to a file", {{"link", "plan.dxf"}}, "link", "", "plan.dxf"},
        {"a chain of links", {{"a", "b"}, {"b", "folder/../plan.dxf"}}, "a", "", "plan.dxf"},
        {"a dangling link", {{"link", "new.dxf"}}, "link", "", "new.dxf"},
        {"a dangling link into a folder",
         {{"link", "folder/new.dxf"}},
         "link",
         "",
         "folder/new.dxf"},
        {"an absolute dangling link", {{"link", "ABS/new.dxf"}}, "link", "", "new.dxf"},
        {"a new file", {}, "new.dxf", "", "new.dxf"},
    };
    for (const auto& row : rows) {
        ScratchFolder folder;
        { std::ofstream(folder / "plan.dxf") << "old"; }
        fs::permissions(folder / "plan.dxf", fs::perms::owner_read | fs::perms::owner_write);
        fs::create_directory(folder / "folder");
        ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
        const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (folder / "socket").string();
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(0, bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
        for (const auto& [name, to] : row.links) {
            std::string pointsTo = to;
            if (pointsTo.starts_with("ABS/")) pointsTo = (folder / pointsTo.substr(4)).string();
            fs::create_symlink(pointsTo, folder / name);
        }
        const std::string before = folder.names();
        const fs::path path = folder / row.save;
        if (*row.error) {
            EXPECT_EQ(path.string() + ": " + row.error, saveDrawing(*drawing, path).error())
                << row.what;
            EXPECT_EQ(before, folder.names()) << row.what;
            EXPECT_TRUE(fs::is_fifo(folder / "pipe")) << row.what;
            EXPECT_TRUE(fs::is_socket(folder / "socket")) << row.what;
            EXPECT_TRUE(fs::is_directory(folder / "folder")) << row.what;
        } else {
            EXPECT_EQ("", saveDrawing(*drawing, path).error()) << row.what;
            EXPECT_EQ(saved, testing::readFile(folder / row.result)) << row.what;
            for (const auto& link : row.links) {
                EXPECT_TRUE(fs::is_symlink(folder / link.first)) << row.what;
            }
            if (std::string(row.result) == "plan.dxf") {
                EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
                          fs::status(folder / "plan.dxf").permissions() & fs::perms::all)
                    << row.what;
            }
        }
        close(listening);
    }
}

// The temporary name fits wherever the target's name fits: names of the longest length save,
// new or over an existing file, and leave nothing else behind.
TEST(DrawingTest, SavesUnderTheLongestNames) {
    namespace fs = std::filesystem;
    auto drawing = parse(kDrawing2000);
    const std::string saved = written(*drawing);
    ScratchFolder folder;
    const long nameMax = pathconf(folder.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    for (std::size_t length :
         {std::size_t(nameMax) - 16, std::size_t(nameMax) - 1, std::size_t(nameMax)}) {
        const std::string name = std::string(length - 4, 'n') + ".dxf";
        EXPECT_EQ("", saveDrawing(*drawing, folder / name).error()) << length << " bytes, new";
        EXPECT_EQ("", saveDrawing(*drawing, folder / name).error()) << length << " bytes, existing";
        EXPECT_EQ(saved, testing::readFile(folder / name)) << length;
        EXPECT_EQ(name, folder.names()) << length;
        fs::remove(folder / name);
    }
}

// A save that is killed leaves the old file or the new one, and nothing else; SIGINT and
// SIGTERM wait for the save to end. The child saves again and again; it is signalled while it
// holds the temporary file open (seen in /proc), so every signal lands inside a save.
TEST(DrawingTest, InterruptedSavesLeaveNothingBehind) {
    namespace fs = std::filesystem;
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "needs /proc to see the saving child's files";
    // Large enough that a save takes a while: labels with a long text.
    std::string many = kHeader2000 + "0 SECTION|2 ENTITIES|";
    for (int i = 0; i < 20000; ++i) {
        many += "0 TEXT|5 " + std::to_string(100000 + i) +
                "|330 1F|100 AcDbEntity|8 0|100 AcDbText|"
                "10 1|20 2|30 0|40 1|1 K1+" +
                std::string(80, '0') + "|";
    }
    auto drawing = parse(dxfOf(many + "0 ENDSEC|0 EOF"));
    const std::string saved = written(*drawing);
    for (int signal : {SIGKILL, SIGKILL, SIGKILL, SIGTERM, SIGINT}) {
        ScratchFolder folder;
        const fs::path target = folder / "plan.dxf";
        { std::ofstream(target) << "old"; }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                if (!saveDrawing(*drawing, target)) _exit(1);
            }
        }
        // Waits until the child has a file of the folder open other than the folder itself.
        const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
        bool seen = false;
        for (int look = 0; look < 200000 && !seen; ++look) {
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(descriptors, ignored)) {
                const std::string open = fs::read_symlink(entry.path(), ignored).string();
                if (open.starts_with(folder.path().string() + "/")) seen = true;
            }
        }
        EXPECT_TRUE(seen) << "the child never saved";
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ("plan.dxf", folder.names()) << "signal " << signal;
        const std::string content = testing::readFile(target);
        EXPECT_TRUE(content == saved || (signal == SIGKILL && content == "old"))
            << "signal " << signal << ": " << content.size() << " bytes";
    }
}

// A drawing's bytes are the file's own pages: once another program has written into the file,
// they are no longer written anywhere. A file replaced by a rename (as editors and saves do
// it) keeps the bytes that were read.
TEST(DrawingTest, WritesNothingOnceTheFileWasChangedInPlace) {
    ScratchFolder folder;
    const std::filesystem::path plan = folder / "plan.dxf";
    { std::ofstream(plan, std::ios::binary) << kDrawing2000; }
    ReadResult read = readDrawing(plan);
    ASSERT_TRUE(read) << read.error();
    Drawing& drawing = **read;
    appendCopy(drawing, 0x2A, u"1", {0, 0, 0});
    const std::string expected = written(drawing);

    // Saved over itself, twice: the second save still has the bytes first read.
    ASSERT_EQ("", saveDrawing(drawing, plan).error());
    ASSERT_EQ("", saveDrawing(drawing, plan).error());
    EXPECT_EQ(expected, testing::readFile(plan));

    ReadResult again = readDrawing(plan);
    ASSERT_TRUE(again) << again.error();
    AcDbDatabase& database = (**again).database();
    EXPECT_EQ("LINE", database.outsideEntityType(AcDbHandle(0x2D)));
    const AcDbObjectId looked = database.idOf(AcDbHandle(0x2A));
    ASSERT_NE(nullptr, database.peek(looked));
    {
        std::fstream inPlace(plan, std::ios::binary | std::ios::in | std::ios::out);
        inPlace.seekp(0);
        inPlace << "999";
    }
    // Nor read: a pick explains no more than that nothing has that handle. A label looked at
    // before stays as it was read; one never looked at can no longer be built from the file.
    EXPECT_EQ("", database.outsideEntityType(AcDbHandle(0x2D)));
    EXPECT_EQ(u"K1+200 \u6869", standin::text(*AcDbText::cast(database.peek(looked))));
    const AcDbObjectId unread = database.idOf(AcDbHandle(0x2B));
    EXPECT_EQ(nullptr, database.peek(unread));
    AcDbEntity* opened = nullptr;
    EXPECT_EQ(Acad::eNotApplicable, acdbOpenAcDbEntity(opened, unread, AcDb::kForRead));
    EXPECT_EQ(0, database.openCount());
    const std::string refused = plan.string() +
                                " was changed by another program after it was read; read it "
                                "again before writing the drawing";
    EXPECT_EQ(refused, writeDrawing(**again).error());
    EXPECT_EQ(refused, writeAddedLabels(**again, {}).error());
    const std::filesystem::path copy = folder / "copy.dxf";
    EXPECT_EQ(copy.string() + ": " + refused, saveDrawing(**again, copy).error());
    EXPECT_FALSE(std::filesystem::exists(copy));

    // Cut short: the pages past its end are gone, and touching them would fault.
    std::filesystem::resize_file(plan, 0);
    EXPECT_EQ("", database.outsideEntityType(AcDbHandle(0x2D)));
    EXPECT_EQ(refused, writeDrawing(**again).error());
}

// A file that the system cannot map (sysfs, some network filesystems) is read all the same:
// here its text is no DXF, and the message says so by line, not that it cannot be read.
TEST(DocumentTest, ReadsAFileThatCannotBeMapped) {
    const std::string path = "/sys/devices/system/cpu/online";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "needs " << path;
    Document document;
    const std::string error = Document::readFile(path, document).error();
    EXPECT_TRUE(error.starts_with(path + ":1: ") || error.starts_with(path + ":2: ")) << error;
}

TEST(DrawingTest, RefusesAFileThatCannotBeRead) {
    EXPECT_EQ("/nonexistent/plan.dxf: cannot open the file: No such file or directory",
              readDrawing("/nonexistent/plan.dxf").error());
    EXPECT_EQ("/tmp: cannot read the file: it is a folder", readDrawing("/tmp").error());
    ReadResult result =
        parseDrawing("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n 10\n1.2.3\n", "plan.dxf");
    EXPECT_FALSE(result);
    EXPECT_EQ("plan.dxf:8: group 10 needs a number, got '1.2.3'", result.error());
}

}  // namespace
}  // namespace dxf
