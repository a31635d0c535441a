// Loading module files: the order of attach, initialise, unload and detach, and clear
// refusals of files that are no module for this host.
#include "standin/module_loader.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>

#include "host_fixture.h"
#include "standin/host_text.h"
#include "standin/utf.h"

namespace {

// Loads module files from the directory named by TVR_BIN_DIR, or from the current one, and checks
// what loadModule sends them. The test modules write what they receive to the session's
// transcript, so a HostFixture must exist before loading, and the transcript then shows the order
// of events. A LoadedModule owns its file and unloads it when destroyed; stillLoaded() asks the
// platform afterwards whether it is really gone.
std::string binPath(const std::string& name) {
    const char* dir = std::getenv("TVR_BIN_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// Asks the platform's loader without loading the file again.
bool stillLoaded(const std::string& path) {
#if defined(_WIN32)
    // Adds no reference to the module, so there is nothing to release.
    return GetModuleHandleW(standin::toHost(standin::fromUtf8(path)).c_str()) != nullptr;
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Even with RTLD_NOLOAD a successful dlopen adds a reference; unless it is given back, the
    // check itself would keep the module loaded.
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
#endif
}

TEST(ModuleLoader, AttachesInitialisesUnloadsAndDetachesInOrder) {
    HostFixture host;
    std::string path = binPath("test_good_module.arx");
    standin::Result<standin::LoadedModule> loaded = standin::loadModule(path);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->path(), path);
    EXPECT_EQ(host.session.transcript(), "attach;message 1;");
    EXPECT_EQ(loaded->send(3), 0);
    // Ownership passes to `moved`, so destroying what is left in `loaded` must not unload the
    // module.
    standin::LoadedModule moved = std::move(*loaded);
    { standin::Result<standin::LoadedModule> gone = std::move(loaded); }
    EXPECT_EQ(host.session.transcript(), "attach;message 1;message 3;")
        << "a moved-from module sends nothing";
    { standin::LoadedModule gone = std::move(moved); }
    // Destroying the last owner sends message 2 first and detaches after it.
    EXPECT_EQ(host.session.transcript(), "attach;message 1;message 3;message 2;detach;");
    EXPECT_FALSE(stillLoaded(path));
}

TEST(ModuleLoader, RefusesWhatIsNoModuleForThisHost) {
    struct Row {
        std::string file;
        std::string reason;
    } rows[] = {
        {"test_wrong_version_module.arx",
         "it was built for API version 0x110000, this host runs API version 0x120000"},
        {"test_no_entry_module.arx", "it does not export acrxEntryPoint"},
        {"test_text_file.arx", "not a shared library"},
        {"no_such_module.arx", "No such file or directory"},
    };
    for (const Row& row : rows) {
        HostFixture host;
        std::string path = binPath(row.file);
        standin::Result<standin::LoadedModule> result = standin::loadModule(path);
        EXPECT_FALSE(result) << row.file;
        EXPECT_NE(result.error().find(path), std::string::npos) << result.error();
        // Only the path and the end of the message are compared, so the wording between them is
        // free to change.
        EXPECT_TRUE(result.error().ends_with(row.reason)) << result.error();
        EXPECT_EQ(host.session.transcript(), "") << row.file << ": no message reaches it";
        EXPECT_FALSE(stillLoaded(path)) << row.file;
    }
}

TEST(ModuleLoader, UnloadsAModuleThatRefusesToInitialise) {
    HostFixture host;
    std::string path = binPath("test_refusing_module.arx");
    standin::Result<standin::LoadedModule> result = standin::loadModule(path);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot load module " + path + ": it refused to initialise (answer 3)");
    // The module was asked to initialise and answered 3, so it never counted as loaded: it gets no
    // message 2, yet its file must still be released.
    EXPECT_EQ(host.session.transcript(), "message 1;") << "no unload message without a load";
    EXPECT_FALSE(stillLoaded(path));
}

}  // namespace
