// The host's application-object framework: AcRxDbxApp answers the host's module messages by
// handing each to one virtual handler, and AcRxArxApp adds the editor's defaults. A module
// derives its application object from AcRxArxApp and overrides what it needs.
//
// The order of the virtual handlers binds: handleAppMessage picks a handler by its position
// (messages 1 to 15 go to the first fifteen handlers in order, message 0 to the sixteenth).
// Objects of these classes are constant-initialised globals that live as long as the module:
// the constructors are constexpr and there is no virtual destructor.
#pragma once

#include "host/host.h"

class AcRxDbxApp {
  public:
    constexpr AcRxDbxApp(bool unlockApplication, bool mdiAware)
        : unlockApplication_(unlockApplication), mdiAware_(mdiAware) {}

    // Message 1: asks the dynamic linker to unlock the application and to register it as
    // MDI-aware (each when its switch is on), then calls initHook; returns 0.
    virtual AcRx::AppRetCode onModuleLoad(void* appId);
    virtual AcRx::AppRetCode onModuleUnload(void* appId);
    virtual AcRx::AppRetCode onLoadDwg(void* appId);
    virtual AcRx::AppRetCode onUnloadDwg(void* appId);
    virtual AcRx::AppRetCode onInvokeSubroutine(void* appId);
    virtual AcRx::AppRetCode onConfig(void* appId);
    virtual AcRx::AppRetCode onEnd(void* appId);
    virtual AcRx::AppRetCode onQuit(void* appId);
    virtual AcRx::AppRetCode onSave(void* appId);
    virtual AcRx::AppRetCode onDependency(void* appId);
    virtual AcRx::AppRetCode onNoDependency(void* appId);
    virtual AcRx::AppRetCode onOleUnload(void* appId);
    virtual AcRx::AppRetCode onPreQuit(void* appId);
    virtual AcRx::AppRetCode onInitDialog(void* appId);
    virtual AcRx::AppRetCode onEndDialog(void* appId);
    virtual AcRx::AppRetCode onNullMessage(void* appId);
    // The application's own start-up step, called at the end of onModuleLoad.
    virtual void initHook() = 0;

    // Hands the message to its handler, the packet unchanged, and gives the handler's result.
    // A message read as unsigned above 15 (negative ones included) calls no handler and
    // gives 0. noexcept: it runs on the host's call into acrxEntryPoint, which nothing may
    // unwind through.
    AcRx::AppRetCode handleAppMessage(AcRx::AppMsgCode message, void* appId) noexcept;

  protected:
    ~AcRxDbxApp() = default;

  private:
    bool unlockApplication_;
    bool mdiAware_;
};

class AcRxArxApp : public AcRxDbxApp {
  public:
    using AcRxDbxApp::AcRxDbxApp;

    AcRx::AppRetCode onModuleLoad(void* appId) override;
    AcRx::AppRetCode onModuleUnload(void* appId) override;
    // The application defines no LISP-callable functions: nothing to define, undefine or call.
    AcRx::AppRetCode onLoadDwg(void* appId) override;
    AcRx::AppRetCode onUnloadDwg(void* appId) override;
    AcRx::AppRetCode onInvokeSubroutine(void* appId) override;

  protected:
    ~AcRxArxApp() = default;
};
