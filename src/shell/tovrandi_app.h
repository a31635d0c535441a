// The module's application object: on message 1 it adds the command tvr (global and local
// name, modal) to the group tvrApp; on message 2 it removes the group. Every other message
// gives 0 and does nothing. The host's answers to these requests are not read: a name taken
// by another group leaves the command unregistered and message 1 still gives 0.
#pragma once

#include "shell/arx_app.h"

class CTovrandiApp : public AcRxArxApp {
  public:
    constexpr CTovrandiApp() : AcRxArxApp(true, true) {}

    AcRx::AppRetCode onModuleLoad(void* appId) override;
    AcRx::AppRetCode onModuleUnload(void* appId) override;
    void initHook() override {}
};

// The one application object, complete before any of the module's code runs.
extern constinit CTovrandiApp theTovrandiApp;
