// The built plug-in file, loaded as the host loads it: what it exports, what its loading and
// unloading do, and a whole run of tvr from the first pick to the appended label. This
// program links only the stand-in; the module's code comes from Tovrandi.arx alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "drawing_fixture.h"
#include "standin/inspect.h"
#include "standin/module_loader.h"

namespace {

using tvr_test::utf8;

// TVR_BIN_DIR names the directory of the built plug-in; when it is unset, the path is relative to
// the current directory.
std::string modulePath() {
    const char* dir = std::getenv("TVR_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/Tovrandi.arx";
}

#if defined(_WIN32)
TEST(ModuleFileTest, ExportsExactlyTheTwoEntryPoints) {
    GTEST_SKIP() << "nm reads ELF files only; the PE export and import tables are checked on the "
                    "build machine by ModuleFileTest.PeTablesHoldTheTwoEntryPointsAndOnlyHostAnd"
                    "SystemImports";
}
#else
// Output of a shell command, or the empty text when it could not run.
std::string commandOutput(const std::string& command) {
    std::string output;
    // The deleter is pclose, so the pipe is closed on return. A null pipe is not passed to it,
    // since unique_ptr skips the deleter for null. The command's exit status is dropped, so a
    // failing command shows up as missing output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr) return output;
    // fgets fills at most 255 characters plus the terminator. A longer line arrives in pieces,
    // which appending joins again.
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) output += chunk.data();
    return output;
}

TEST(ModuleFileTest, ExportsExactlyTheTwoEntryPoints) {
    // The quotes keep a path with spaces in one piece. The options limit the listing to the
    // dynamic symbols that the module itself defines, so its imports do not appear.
    const std::string listing = commandOutput("nm -D --defined-only '" + modulePath() + "'");
    std::set<std::string> exported;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // A line such as "0000000000001139 T acrxEntryPoint" is stored as "T acrxEntryPoint": the
        // address changes from build to build and is dropped. Lines with fewer than three fields
        // are skipped.
        if (fields >> address >> type >> name) exported.insert(type + " " + name);
    }
    // Comparing whole sets fails on an extra export as well as on a missing one, and on a right
    // name with another symbol type. An empty listing fails too.
    EXPECT_EQ(exported, (std::set<std::string>{"T acrxEntryPoint", "T acrxGetApiVersion"}))
        << listing;
}
#endif

// The counters run on for the whole process, so tests compare the growth since a snapshot instead
// of absolute values. The braces fill the result by position and must follow the order of its
// fields.
standin::StartupCalls delta(const standin::StartupCalls& before) {
    const standin::StartupCalls& now = standin::startupCalls();
    return {now.initAcUi - before.initAcUi, now.initExtensionModule - before.initExtensionModule,
            now.termExtensionModule - before.termExtensionModule,
            now.dynLinkLibraries - before.dynLinkLibraries};
}

// Text makes a failed comparison readable: counts of 1, 1, 0 and 1 become "ui 1, init 1, term 0,
// libraries 1".
std::string describe(const standin::StartupCalls& calls) {
    return "ui " + std::to_string(calls.initAcUi) + ", init " +
           std::to_string(calls.initExtensionModule) + ", term " +
           std::to_string(calls.termExtensionModule) + ", libraries " +
           std::to_string(calls.dynLinkLibraries);
}

AcEdCommandStack& commandStack() {
    return *AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

class ModuleFileRunTest : public tvr_test::DrawingTest {
  protected:
    // The fault switch belongs to the process and would otherwise make the loads of later tests
    // fail as well.
    void TearDown() override { standin::processFaults().failExtensionModuleInit = false; }

    // Gives null after recording a failure, because EXPECT_TRUE does not end the test; callers
    // must assert on the pointer before using it. The returned object owns the loaded file, so
    // resetting the pointer is what unloads it.
    std::unique_ptr<standin::LoadedModule> load() {
        standin::Result<standin::LoadedModule> result = standin::loadModule(modulePath());
        EXPECT_TRUE(result) << result.error();
        return result ? std::make_unique<standin::LoadedModule>(std::move(*result)) : nullptr;
    }
};

TEST_F(ModuleFileRunTest, LoadRegistersTvrAndUnloadRemovesItAndDetaches) {
    // Taken before the load, because the start-up calls are made while the file is being loaded.
    const standin::StartupCalls before = standin::startupCalls();
    auto module = load();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(describe(delta(before)), "ui 1, init 1, term 0, libraries 1");
    const standin::Command* command = standin::lookupCommand(commandStack(), ACRX_T("tvr"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->group, u"tvrApp");
    EXPECT_EQ(command->localName, u"tvr");
    // Messages the module has no work for, even a number outside the host's range, are still
    // answered with 0.
    EXPECT_EQ(module->send(AcRx::kSaveMsg), 0);
    EXPECT_EQ(module->send(-1), 0);

    module.reset();
    EXPECT_EQ(standin::lookupCommand(commandStack(), ACRX_T("tvr")), nullptr);
    EXPECT_FALSE(standin::hasGroup(commandStack(), ACRX_T("tvrApp")));
    // Detach ran, so the loader really unmapped the file.
    EXPECT_EQ(describe(delta(before)), "ui 1, init 1, term 1, libraries 1");

    // A second load starts from a fresh copy of the module's state.
    module = load();
    ASSERT_NE(module, nullptr);
    EXPECT_NE(standin::lookupCommand(commandStack(), ACRX_T("tvr")), nullptr);
    module.reset();
    // The snapshot still dates from before the first load, so two full cycles add up to 2 for each
    // count.
    EXPECT_EQ(describe(delta(before)), "ui 2, init 2, term 2, libraries 2");
}

TEST_F(ModuleFileRunTest, LoadsWhenMfcStartUpFails) {
    const standin::StartupCalls before = standin::startupCalls();
    // Must be set before load(), since MFC's start-up is tried during loading.
    standin::processFaults().failExtensionModuleInit = true;
    auto module = load();
    ASSERT_NE(module, nullptr);
    EXPECT_NE(standin::lookupCommand(commandStack(), ACRX_T("tvr")), nullptr);
    module.reset();
    // The failed attempt is still counted under init. The library step after it is not reached,
    // and unloading has nothing to terminate.
    EXPECT_EQ(describe(delta(before)), "ui 1, init 1, term 0, libraries 0");
}

TEST_F(ModuleFileRunTest, TvrRunsFromFirstPickToAppendedLabel) {
    auto module = load();
    ASSERT_NE(module, nullptr);
    const AcDbObjectId first = addMText(u"{\\fSimSun|b0|i0|c134|p2;K1+200.50}", {0, 0, 0});
    const AcDbObjectId second = addText(u"K1+050", {0, 10, 0});
    // The answers are used up in order: two picks for the two prompts, one drag sample, then the
    // click that ends the drag.
    script({pick(first), pick(second), standin::moveTo(20, 5), standin::clickAt(40, 5)});

    ASSERT_TRUE(standin::invokeCommand(commandStack(), ACRX_T("tvr")));
    EXPECT_EQ(transcript(), "\n选择第一个桩号:选择第二个桩号:");
    EXPECT_EQ(database.openCount(), 0);
    ASSERT_EQ(entityCount(), 3u);
    // The two source labels hold indexes 0 and 1, so the appended result is at 2.
    const auto* copy = AcDbMText::cast(added(2));
    ASSERT_NE(copy, nullptr);
    // Both labels share K1, which leaves 200.50 - 50 = 150.50. The first label's font code is not
    // carried into the result.
    EXPECT_EQ(utf8(standin::contents(*copy)), "150.50");
    EXPECT_TRUE(copy->location().isEqualTo({40, 5, 0}));
    EXPECT_EQ(labelText(peek(first)), "{\\fSimSun|b0|i0|c134|p2;K1+200.50}");
    EXPECT_EQ(labelText(peek(second)), "K1+050");

    // A failing run through the module file prints its message and adds nothing.
    session.clearTranscript();
    // "K" holds no digits, so the run ends after the first pick: the second prompt is missing from
    // the transcript.
    const AcDbObjectId blank = addText(u"K");
    script({pick(blank)});
    ASSERT_TRUE(standin::invokeCommand(commandStack(), ACRX_T("tvr")));
    EXPECT_EQ(transcript(), "\n选择第一个桩号:\r\n选择的第一个文字无法提取有效数字:");
    // Three entities from the first run plus the blank label itself; the failed run added none.
    EXPECT_EQ(entityCount(), 4u);
    EXPECT_TRUE(input.empty());
}

}  // namespace
