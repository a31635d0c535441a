// Runtime classes, the system registry, the command stack, the dynamic linker and the
// start-up calls a module makes when it is attached.
#include <gtest/gtest.h>

#include "arx/arx.h"
#include "standin/inspect.h"
#include "standin/session.h"

// A class of the test's own, to show that class tests accept subclasses.
class SpecialText : public AcDbText {
  public:
    ACRX_DECLARE_MEMBERS(SpecialText);
};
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
    EXPECT_EQ(AcDbText::cast(&mtext), nullptr);
    EXPECT_EQ(AcDbMText::cast(&special), nullptr);
    EXPECT_EQ(AcDbText::cast(line.get()), nullptr);
    EXPECT_EQ(AcDbText::cast(nullptr), nullptr);
    EXPECT_FALSE(mtext.isKindOf(AcDbText::desc()));
    EXPECT_FALSE(AcDbEntity::desc()->isDerivedFrom(AcDbText::desc()));
    EXPECT_EQ(std::u16string(AcDbMText::desc()->name()), u"AcDbMText");
}

TEST(Registry, HoldsTheHostServicesUnderTheirKeys) {
    AcRxDictionary* registry = acrxSysRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_NE(AcEdCommandStack::cast(registry->at(u"ACAD_REGISTERED_COMMANDS")), nullptr);
    EXPECT_NE(AcRxDynamicLinker::cast(registry->at(u"DynamicLinker")), nullptr);
    auto* classes = AcRxDictionary::cast(registry->at(u"ClassDictionary"));
    ASSERT_NE(classes, nullptr);
    // Found by name before anything else in the process asked for the class.
    EXPECT_EQ(classes->at(u"AcEdCommandStack"), AcEdCommandStack::desc());
    EXPECT_EQ(classes->at(u"AcDbText"), AcDbText::desc());
    EXPECT_EQ(registry->at(u"NoSuchService"), nullptr);
}

TEST(Registry, ResetRestoresRemovedServices) {
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxObject* stack = registry->remove(u"ACAD_REGISTERED_COMMANDS");
    AcRxDynamicLinker impostor;
    registry->atPut(u"DynamicLinker", &impostor);
    EXPECT_EQ(registry->at(u"ACAD_REGISTERED_COMMANDS"), nullptr);
    standin::resetSysRegistry();
    EXPECT_EQ(registry->at(u"ACAD_REGISTERED_COMMANDS"), stack);
    EXPECT_NE(registry->at(u"DynamicLinker"), &impostor);
}

int gRuns = 0;
void countRun() { ++gRuns; }
void otherHandler() {}

AcEdCommandStack& commandStack() {
    return *AcEdCommandStack::cast(acrxSysRegistry()->at(u"ACAD_REGISTERED_COMMANDS"));
}

TEST(CommandStack, FindsAndRunsACommandByEitherName) {
    AcEdCommandStack& stack = commandStack();
    ASSERT_EQ(stack.addCommand(u"testApp", u"measure", u"celo", ACRX_CMD_MODAL, countRun),
              Acad::eOk);
    const standin::Command* command = standin::lookupCommand(stack, u"MEASURE");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->group, u"testApp");
    EXPECT_EQ(command->localName, u"celo");
    EXPECT_EQ(standin::lookupCommand(stack, u"celo"), command);
    gRuns = 0;
    EXPECT_TRUE(standin::invokeCommand(stack, u"celo"));
    EXPECT_EQ(gRuns, 1);
    EXPECT_FALSE(standin::invokeCommand(stack, u"nothing"));

    EXPECT_EQ(stack.removeGroup(u"testApp"), Acad::eOk);
    EXPECT_EQ(standin::lookupCommand(stack, u"measure"), nullptr);
    EXPECT_FALSE(standin::hasGroup(stack, u"testApp"));
    EXPECT_EQ(stack.removeGroup(u"testApp"), Acad::eKeyNotFound);
}

TEST(CommandStack, RefusesAGlobalNameHeldByAnotherGroup) {
    AcEdCommandStack& stack = commandStack();
    ASSERT_EQ(stack.addCommand(u"first", u"tvr", u"tvr", ACRX_CMD_MODAL, countRun), Acad::eOk);
    EXPECT_EQ(stack.addCommand(u"second", u"TVR", u"tvr2", ACRX_CMD_MODAL, otherHandler),
              Acad::eDuplicateKey);
    EXPECT_EQ(standin::lookupCommand(stack, u"tvr")->group, u"first");
    EXPECT_FALSE(standin::hasGroup(stack, u"second"));
    EXPECT_EQ(stack.addCommand(u"first", u"tvr", u"tvr", ACRX_CMD_MODAL, otherHandler), Acad::eOk)
        << "a group may register its own name again";
    EXPECT_EQ(standin::lookupCommand(stack, u"tvr")->handler, otherHandler);
    stack.removeGroup(u"first");
    EXPECT_EQ(stack.addCommand(u"second", u"tvr", u"tvr", ACRX_CMD_MODAL, otherHandler), Acad::eOk);
    stack.removeGroup(u"second");
}

TEST(DynamicLinker, RecordsRequestsWithTheirPacket) {
    auto* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(u"DynamicLinker"));
    ASSERT_NE(linker, nullptr);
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
    standin::StartupCalls before = standin::startupCalls();
    AFX_EXTENSION_MODULE record;
    int handle = 0;
    EXPECT_NE(AfxInitExtensionModule(record, &handle), FALSE);
    EXPECT_EQ(record.hModule, &handle);
    delete new CDynLinkLibrary(record, FALSE);
    InitAcUiDLL();
    AfxTermExtensionModule(record, FALSE);
    standin::processFaults().failExtensionModuleInit = true;
    AFX_EXTENSION_MODULE refused;
    EXPECT_EQ(AfxInitExtensionModule(refused, &handle), FALSE);
    standin::processFaults().failExtensionModuleInit = false;

    const standin::StartupCalls& after = standin::startupCalls();
    EXPECT_EQ(after.initExtensionModule - before.initExtensionModule, 2);
    EXPECT_EQ(after.dynLinkLibraries - before.dynLinkLibraries, 1);
    EXPECT_EQ(after.initAcUi - before.initAcUi, 1);
    EXPECT_EQ(after.termExtensionModule - before.termExtensionModule, 1);
}

}  // namespace
