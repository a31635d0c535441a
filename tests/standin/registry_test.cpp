// Runtime classes, the system registry, the command stack, the dynamic linker and the
// start-up calls a module makes when it is attached.
#include <gtest/gtest.h>

#include "arx/arx.h"
#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/session.h"

// A class of the test's own, to show that class tests accept subclasses.
class SpecialText : public AcDbText {
  public:
    // Gives the subclass a desc() and isA() of its own; without them isA() would answer with the
    // descriptor inherited from AcDbText.
    ACRX_DECLARE_MEMBERS(SpecialText);
};
// The second argument becomes myParent(). isKindOf and cast climb this chain, so it has to name
// the real C++ base class.
ACRX_DEFINE_MEMBERS(SpecialText, AcDbText)

namespace {

TEST(Classes, ClassTestsAcceptSubclasses) {
    SpecialText special;
    AcDbMText mtext;
    const std::unique_ptr<AcDbEntity> line = standin::makeEntity(u"LINE");
    EXPECT_TRUE(special.isKindOf(AcDbText::desc()));
    EXPECT_TRUE(special.isKindOf(AcDbEntity::desc()));
    EXPECT_TRUE(special.isKindOf(AcRxObject::desc()));
    EXPECT_EQ(special.isA(), SpecialText::desc());
    EXPECT_EQ(SpecialText::desc()->myParent(), AcDbText::desc());
    EXPECT_EQ(AcDbText::cast(&special), &special);
    // AcDbText and AcDbMText are siblings under AcDbEntity: sharing an ancestor is not enough, so
    // the cast gives null in both directions.
    EXPECT_EQ(AcDbText::cast(&mtext), nullptr);
    EXPECT_EQ(AcDbMText::cast(&special), nullptr);
    EXPECT_EQ(AcDbText::cast(line.get()), nullptr);
    // A null goes in and comes out as null, which lets the tests below wrap registry->at() in a
    // cast and check only the final result.
    EXPECT_EQ(AcDbText::cast(nullptr), nullptr);
    EXPECT_FALSE(mtext.isKindOf(AcDbText::desc()));
    // The relation runs one way: a base class is not derived from its subclass.
    EXPECT_FALSE(AcDbEntity::desc()->isDerivedFrom(AcDbText::desc()));
    EXPECT_EQ(standin::fromHost(AcDbMText::desc()->name()), u"AcDbMText");
}

TEST(Registry, HoldsTheHostServicesUnderTheirKeys) {
    AcRxDictionary* registry = acrxSysRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_NE(AcEdCommandStack::cast(registry->at(ACRX_T("ACAD_REGISTERED_COMMANDS"))), nullptr);
    EXPECT_NE(AcRxDynamicLinker::cast(registry->at(ACRX_T("DynamicLinker"))), nullptr);
    auto* classes = AcRxDictionary::cast(registry->at(ACRX_T("ClassDictionary")));
    // Has to stop the test here, because the next lines dereference the dictionary.
    ASSERT_NE(classes, nullptr);
    // Found by name before anything else in the process asked for the class.
    EXPECT_EQ(classes->at(ACRX_T("AcEdCommandStack")), AcEdCommandStack::desc());
    EXPECT_EQ(classes->at(ACRX_T("AcDbText")), AcDbText::desc());
    EXPECT_EQ(registry->at(ACRX_T("NoSuchService")), nullptr);
}

TEST(Registry, ResetRestoresRemovedServices) {
    AcRxDictionary* registry = acrxSysRegistry();
    // The removed pointer is kept so that the end of the test can tell whether the same object
    // came back or a new one.
    AcRxObject* stack = registry->remove(ACRX_T("ACAD_REGISTERED_COMMANDS"));
    AcRxDynamicLinker impostor;
    // The registry now points at a local object. The reset below has to drop it before this
    // function returns, or later tests would find a dangling linker.
    registry->atPut(ACRX_T("DynamicLinker"), &impostor);
    EXPECT_EQ(registry->at(ACRX_T("ACAD_REGISTERED_COMMANDS")), nullptr);
    standin::resetSysRegistry();
    EXPECT_EQ(registry->at(ACRX_T("ACAD_REGISTERED_COMMANDS")), stack);
    EXPECT_NE(registry->at(ACRX_T("DynamicLinker")), &impostor);
}

// A command handler takes no arguments, so the count has to live outside it. A test sets it to
// zero before running a command.
int gRuns = 0;
void countRun() { ++gRuns; }
void otherHandler() {}

// The stack belongs to the whole process, so each test that adds a group also removes it. A
// missing registry entry would be dereferenced as null here.
AcEdCommandStack& commandStack() {
    return *AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_T("ACAD_REGISTERED_COMMANDS")));
}

TEST(CommandStack, FindsAndRunsACommandByEitherName) {
    AcEdCommandStack& stack = commandStack();
    ASSERT_EQ(stack.addCommand(ACRX_T("testApp"), ACRX_T("measure"), ACRX_T("celo"), ACRX_CMD_MODAL,
                               countRun),
              Acad::eOk);
    // Registered as "measure" and looked up as "MEASURE": names are matched without regard to
    // case.
    const standin::Command* command = standin::lookupCommand(stack, ACRX_T("MEASURE"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->group, u"testApp");
    EXPECT_EQ(command->localName, u"celo");
    EXPECT_EQ(standin::lookupCommand(stack, ACRX_T("celo")), command);
    gRuns = 0;
    EXPECT_TRUE(standin::invokeCommand(stack, ACRX_T("celo")));
    EXPECT_EQ(gRuns, 1);
    EXPECT_FALSE(standin::invokeCommand(stack, ACRX_T("nothing")));

    // Removing the group takes its commands with it and then the group itself, so a second removal
    // finds no key.
    EXPECT_EQ(stack.removeGroup(ACRX_T("testApp")), Acad::eOk);
    EXPECT_EQ(standin::lookupCommand(stack, ACRX_T("measure")), nullptr);
    EXPECT_FALSE(standin::hasGroup(stack, ACRX_T("testApp")));
    EXPECT_EQ(stack.removeGroup(ACRX_T("testApp")), Acad::eKeyNotFound);
}

TEST(CommandStack, RefusesAGlobalNameHeldByAnotherGroup) {
    AcEdCommandStack& stack = commandStack();
    ASSERT_EQ(
        stack.addCommand(ACRX_T("first"), ACRX_T("tvr"), ACRX_T("tvr"), ACRX_CMD_MODAL, countRun),
        Acad::eOk);
    // Only the global name clashes: "TVR" equals "tvr" once case is ignored, although the local
    // name tvr2 is free.
    EXPECT_EQ(stack.addCommand(ACRX_T("second"), ACRX_T("TVR"), ACRX_T("tvr2"), ACRX_CMD_MODAL,
                               otherHandler),
              Acad::eDuplicateKey);
    EXPECT_EQ(standin::lookupCommand(stack, ACRX_T("tvr"))->group, u"first");
    // A refused command must not leave an empty group behind.
    EXPECT_FALSE(standin::hasGroup(stack, ACRX_T("second")));
    EXPECT_EQ(stack.addCommand(ACRX_T("first"), ACRX_T("tvr"), ACRX_T("tvr"), ACRX_CMD_MODAL,
                               otherHandler),
              Acad::eOk)
        << "a group may register its own name again";
    // Registering again replaces the handler instead of keeping the first one.
    EXPECT_EQ(standin::lookupCommand(stack, ACRX_T("tvr"))->handler, otherHandler);
    stack.removeGroup(ACRX_T("first"));
    // Once its owner is gone the name is free, so the call refused above now succeeds for the
    // second group.
    EXPECT_EQ(stack.addCommand(ACRX_T("second"), ACRX_T("tvr"), ACRX_T("tvr"), ACRX_CMD_MODAL,
                               otherHandler),
              Acad::eOk);
    stack.removeGroup(ACRX_T("second"));
}

TEST(DynamicLinker, RecordsRequestsWithTheirPacket) {
    auto* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_T("DynamicLinker")));
    ASSERT_NE(linker, nullptr);
    // The linker is shared by the process and keeps its requests, so earlier ones are cleared to
    // make the indexes below start at 0.
    standin::clearRequests(*linker);
    int packet = 0;
    EXPECT_TRUE(linker->unlockApplication(&packet));
    EXPECT_TRUE(linker->registerAppMDIAware(&packet));
    ASSERT_EQ(standin::requests(*linker).size(), 2u);
    EXPECT_EQ(standin::requests(*linker)[0].kind, standin::LinkerRequest::Kind::Unlock);
    EXPECT_EQ(standin::requests(*linker)[1].kind, standin::LinkerRequest::Kind::MdiAware);
    EXPECT_EQ(standin::requests(*linker)[1].appId, &packet);
    standin::clearRequests(*linker);
}

TEST(Startup, CountsCallsAndFailsExtensionModuleOnRequest) {
    // A copy, not a reference: the counters run on for the whole process, and only the differences
    // from this moment are checked.
    standin::StartupCalls before = standin::startupCalls();
    AFX_EXTENSION_MODULE record;
    int module = 0;
    // The address of a local serves as a distinct handle value; it is compared and not loaded
    // from.
    const auto handle = reinterpret_cast<HINSTANCE>(&module);
    EXPECT_NE(AfxInitExtensionModule(record, handle), FALSE);
    EXPECT_EQ(record.hModule, handle);
    delete new CDynLinkLibrary(record, FALSE);
    InitAcUiDLL();
    AfxTermExtensionModule(record, FALSE);
    standin::processFaults().failExtensionModuleInit = true;
    AFX_EXTENSION_MODULE refused;
    // EXPECT rather than ASSERT, so that a failure here still reaches the next line and the fault
    // does not stay switched on for later tests.
    EXPECT_EQ(AfxInitExtensionModule(refused, handle), FALSE);
    standin::processFaults().failExtensionModuleInit = false;

    const standin::StartupCalls& after = standin::startupCalls();
    // Both calls count, the accepted one and the refused one: the counter tells of calls, not of
    // successes.
    EXPECT_EQ(after.initExtensionModule - before.initExtensionModule, 2);
    EXPECT_EQ(after.dynLinkLibraries - before.dynLinkLibraries, 1);
    EXPECT_EQ(after.initAcUi - before.initAcUi, 1);
    EXPECT_EQ(after.termExtensionModule - before.termExtensionModule, 1);
}

}  // namespace
