/*
 * Registers the module's command on the host's command stack at load and withdraws it at unload,
 * each after the base class's own step.
 */
#include "shell/tovrandi_app.h"

#include "command/chainage_difference.h"
#include "shell/host_services.h"

namespace {

// Removal goes by group alone, so load and unload must share this name.
constexpr const ACHAR* kGroupName = ACRX_T("tvrApp");
constexpr const ACHAR* kCommandName = ACRX_T("tvr");

}  // namespace

constinit CTovrandiApp theTovrandiApp;

AcRx::AppRetCode CTovrandiApp::onModuleLoad(void* appId) {
    const AcRx::AppRetCode result = AcRxArxApp::onModuleLoad(appId);
    if (AcEdCommandStack* commands = tvr::findCommandStack()) {
        commands->addCommand(kGroupName, kCommandName, kCommandName, ACRX_CMD_MODAL,
                             &tvr::runChainageDifference, nullptr, -1, nullptr, nullptr);
    }
    return result;
}

AcRx::AppRetCode CTovrandiApp::onModuleUnload(void* appId) {
    const AcRx::AppRetCode result = AcRxArxApp::onModuleUnload(appId);
    // The stack was given the address of runChainageDifference, which is invalid once the module
    // is unmapped.
    if (AcEdCommandStack* commands = tvr::findCommandStack()) commands->removeGroup(kGroupName);
    return result;
}
