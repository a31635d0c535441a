// The plug-in shell in-process: every host message, the registration of tvr, the registry
// the module finds, and the DLL notifications with MFC's start-up succeeding and failing.
#include <gtest/gtest.h>

#include <climits>

#include "arx/arx.h"
#include "command/chainage_difference.h"
#include "shell/dll_main.h"
#include "standin/inspect.h"
#include "standin/session.h"

namespace {

// Looks the stack up in the registry on each call and dereferences it unchecked. A test that
// removes the entry must take its reference beforehand.
AcEdCommandStack& commandStack() {
    return *AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
}

AcRxDynamicLinker& linker() {
    return *AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
}

// Takes a plain int so that tests can also send numbers for which the host's enumeration has no
// name.
int send(int message, void* packet = nullptr) {
    return acrxEntryPoint(static_cast<AcRx::AppMsgCode>(message), packet);
}

class ShellTest : public ::testing::Test {
  protected:
    // The registry is reset first because commandStack() and linker() find their objects through
    // it. Groups and requests live in those shared objects and could be left over from an earlier
    // test.
    void SetUp() override {
        standin::resetSysRegistry();
        commandStack().removeGroup(ACRX_T("tvrApp"));
        standin::clearRequests(linker());
    }
    void TearDown() override {
        standin::resetSysRegistry();
        commandStack().removeGroup(ACRX_T("tvrApp"));
        // One test registers this group to occupy the command name.
        commandStack().removeGroup(ACRX_T("otherApp"));
        standin::clearRequests(linker());
    }

    // A tvr command owned by another group does not count, so this tells the module's own
    // registration from a name that is merely taken.
    static bool tvrRegistered() {
        const standin::Command* command = standin::lookupCommand(commandStack(), ACRX_T("tvr"));
        return command != nullptr && command->group == u"tvrApp";
    }
};

// The high word 0x12 is 18 in decimal; the low word is zero.
TEST_F(ShellTest, ReportsTheApiVersionOfRelease18) { EXPECT_EQ(acrxGetApiVersion(), 0x120000); }

TEST_F(ShellTest, MessagesOtherThanLoadAndUnloadChangeNothing) {
    int packet = 0;
    // The list leaves out 1 and 2, the load and unload messages, and adds values at and beyond
    // both ends of the range.
    for (int message :
         {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1000, INT_MAX, -1, -2, INT_MIN}) {
        EXPECT_EQ(send(message, &packet), 0) << "message " << message;
        EXPECT_FALSE(standin::hasGroup(commandStack(), ACRX_T("tvrApp"))) << "message " << message;
        EXPECT_TRUE(standin::requests(linker()).empty()) << "message " << message;
    }
}

TEST_F(ShellTest, LoadRegistersTvrUnderBothNamesAndUnloadRemovesIt) {
    // Only the address matters: it stands for the application id that the host passes with the
    // load message.
    int packet = 0;
    ASSERT_EQ(send(AcRx::kInitAppMsg, &packet), 0);
    const auto& requests = standin::requests(linker());
    // An assertion, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, standin::LinkerRequest::Kind::Unlock);
    EXPECT_EQ(requests[1].kind, standin::LinkerRequest::Kind::MdiAware);
    // Both requests must carry the packet of the load message unchanged, since it tells the linker
    // which application is asking.
    EXPECT_EQ(requests[0].appId, &packet);
    EXPECT_EQ(requests[1].appId, &packet);

    const standin::Command* command = standin::lookupCommand(commandStack(), ACRX_T("tvr"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->group, u"tvrApp");
    EXPECT_EQ(command->globalName, u"tvr");
    EXPECT_EQ(command->localName, u"tvr");
    EXPECT_EQ(command->flags, ACRX_CMD_MODAL);
    // Comparing the handler's address works here because the module's code is linked into this
    // program.
    EXPECT_EQ(command->handler, &tvr::runChainageDifference);

    // Drops the two requests of the load, so the check after the unload sees only what the unload
    // itself asks for.
    standin::clearRequests(linker());
    EXPECT_EQ(send(AcRx::kUnloadAppMsg, &packet), 0);
    EXPECT_EQ(standin::lookupCommand(commandStack(), ACRX_T("tvr")), nullptr);
    EXPECT_FALSE(standin::hasGroup(commandStack(), ACRX_T("tvrApp")));
    EXPECT_TRUE(standin::requests(linker()).empty());

    // Loading works again after an unload and without a packet. A second load with no unload
    // between them also succeeds and leaves the command registered.
    EXPECT_EQ(send(AcRx::kInitAppMsg), 0);
    EXPECT_TRUE(tvrRegistered());
    EXPECT_EQ(send(AcRx::kInitAppMsg), 0);
    EXPECT_TRUE(tvrRegistered());
}

TEST_F(ShellTest, UnloadWithoutLoadIsHarmless) {
    EXPECT_EQ(send(AcRx::kUnloadAppMsg), 0);
    EXPECT_FALSE(standin::hasGroup(commandStack(), ACRX_T("tvrApp")));
}

TEST_F(ShellTest, NameTakenByAnotherGroupDoesNotFailLoad) {
    // A lambda without captures converts to the plain function pointer that addCommand takes.
    const AcRxFunctionPtr other = [] {};
    ASSERT_EQ(commandStack().addCommand(ACRX_T("otherApp"), ACRX_T("tvr"), ACRX_T("tvr"), 0, other),
              Acad::eOk);
    EXPECT_EQ(send(AcRx::kInitAppMsg), 0);
    const standin::Command* command = standin::lookupCommand(commandStack(), ACRX_T("tvr"));
    ASSERT_NE(command, nullptr);
    // The earlier registration keeps the name, although the load still reports 0.
    EXPECT_EQ(command->group, u"otherApp");
    EXPECT_EQ(send(AcRx::kUnloadAppMsg), 0);
    // Unloading removes the module's group by name, so a command of the same name in another group
    // survives.
    EXPECT_TRUE(standin::hasGroup(commandStack(), ACRX_T("otherApp")));
}

TEST_F(ShellTest, MissingOrForeignRegistryEntriesAreSkipped) {
    // A dictionary is neither a command stack nor a linker, so casting it to either class gives
    // null. This covers entries that are present but of the wrong class.
    AcRxDictionary foreign;
    const struct {
        const char* name;
        AcRxObject* stack;
        AcRxObject* dynamicLinker;
    } rows[] = {
        {"no command stack", nullptr, &linker()},
        {"no dynamic linker", &commandStack(), nullptr},
        {"neither", nullptr, nullptr},
        {"foreign objects", &foreign, &foreign},
    };
    for (const auto& row : rows) {
        // Both references are taken while the registry is complete; once the entries are removed,
        // the helpers would dereference null.
        AcEdCommandStack& stack = commandStack();
        AcRxDynamicLinker& dynamicLinker = linker();
        AcRxDictionary& registry = *acrxSysRegistry();
        registry.remove(ACRX_COMMAND_DOCK);
        registry.remove(ACRX_DYNAMIC_LINKER);
        // A null in the row leaves the entry absent.
        if (row.stack != nullptr) registry.atPut(ACRX_COMMAND_DOCK, row.stack);
        if (row.dynamicLinker != nullptr) registry.atPut(ACRX_DYNAMIC_LINKER, row.dynamicLinker);

        EXPECT_EQ(send(AcRx::kInitAppMsg), 0) << row.name;
        // Each half works without the other: the row with no dynamic linker still expects the
        // command group, but zero requests instead of two.
        EXPECT_EQ(standin::hasGroup(stack, ACRX_T("tvrApp")), row.stack == &stack) << row.name;
        EXPECT_EQ(standin::requests(dynamicLinker).size(),
                  row.dynamicLinker == &dynamicLinker ? 2u : 0u)
            << row.name;
        EXPECT_EQ(send(AcRx::kUnloadAppMsg), 0) << row.name;
        EXPECT_FALSE(standin::hasGroup(stack, ACRX_T("tvrApp"))) << row.name;

        // The entries must be back before the next row calls the helpers. They must also be the
        // same objects, because the rows hold pointers taken before the loop.
        standin::resetSysRegistry();
        stack.removeGroup(ACRX_T("tvrApp"));
        standin::clearRequests(dynamicLinker);
    }
}

// The defaulted comparison lets a test check the four counts at once, written in the order UI,
// extension start-up, termination, libraries.
struct Calls {
    int initAcUi, initExtension, term, libraries;
    bool operator==(const Calls&) const = default;
};

// The process-wide counters are not reset, so tests look at the growth since their snapshot.
Calls since(const standin::StartupCalls& before) {
    const standin::StartupCalls& now = standin::startupCalls();
    return {now.initAcUi - before.initAcUi, now.initExtensionModule - before.initExtensionModule,
            now.termExtensionModule - before.termExtensionModule,
            now.dynLinkLibraries - before.dynLinkLibraries};
}

class DllNotificationTest : public ::testing::Test {
  protected:
    void TearDown() override { standin::processFaults().failExtensionModuleInit = false; }
    int handle_ = 0;
    // The address of a member serves as a distinct, non-null module handle; no real module stands
    // behind it.
    HINSTANCE self = reinterpret_cast<HINSTANCE>(&handle_);
};

TEST_F(DllNotificationTest, AttachInitialisesOnceAndDetachTerminatesOnce) {
    const standin::StartupCalls before = standin::startupCalls();
    EXPECT_EQ(DllMain(self, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(since(before), (Calls{1, 1, 0, 1}));
    EXPECT_EQ(DllMain(self, DLL_PROCESS_ATTACH, nullptr), TRUE);
    // A repeated attach runs the UI start-up again, but the extension module, once initialised, is
    // not initialised a second time.
    EXPECT_EQ(since(before), (Calls{2, 1, 0, 1}));
    EXPECT_EQ(DllMain(self, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(DllMain(self, DLL_THREAD_DETACH, nullptr), TRUE);
    // Thread notifications are answered with TRUE and move none of the counts.
    EXPECT_EQ(since(before), (Calls{2, 1, 0, 1}));
    EXPECT_EQ(DllMain(self, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(since(before), (Calls{2, 1, 1, 1}));
    EXPECT_EQ(DllMain(self, DLL_PROCESS_DETACH, nullptr), TRUE);
    // The first detach cleared the initialised state, so a second one finds nothing to terminate.
    EXPECT_EQ(since(before), (Calls{2, 1, 1, 1}));
}

TEST_F(DllNotificationTest, FailedMfcStartUpStillLoadsAndDetachTerminatesNothing) {
    const standin::StartupCalls before = standin::startupCalls();
    standin::processFaults().failExtensionModuleInit = true;
    // Windows gives up loading a DLL whose attach returns FALSE, so TRUE here is what keeps the
    // plug-in loadable.
    EXPECT_EQ(DllMain(self, DLL_PROCESS_ATTACH, nullptr), TRUE);
    // The attempt is counted, but the library step runs only after a successful start-up.
    EXPECT_EQ(since(before), (Calls{1, 1, 0, 0}));
    EXPECT_EQ(DllMain(self, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(since(before), (Calls{1, 1, 0, 0}));

    // The next attach tries again, since nothing was initialised.
    standin::processFaults().failExtensionModuleInit = false;
    EXPECT_EQ(DllMain(self, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(since(before), (Calls{2, 2, 0, 1}));
    EXPECT_EQ(DllMain(self, DLL_PROCESS_DETACH, nullptr), TRUE);
    // Over both rounds there were two attempts but one success, hence one termination and one
    // library step.
    EXPECT_EQ(since(before), (Calls{2, 2, 1, 1}));
}

}  // namespace
