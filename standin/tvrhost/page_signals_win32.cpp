// Page signals (page_signals.h) on Windows: the console calls its control handler on a thread
// of its own. Ctrl+C interrupts; Ctrl+Break, closing the console, logging off and shutting down
// end the input.
#include <windows.h>

#include <atomic>

#include "page_signals.h"

namespace tvrhost {
namespace {

std::atomic<PageChannel*> watched{nullptr};

BOOL WINAPI onControl(DWORD event) {
    PageChannel* channel = watched.load();
    if (channel == nullptr) return FALSE;
    if (event == CTRL_C_EVENT) {
        channel->interrupt();
    } else {
        channel->close();
    }
    return TRUE;
}

}  // namespace

struct PageSignals::Watch {};

PageSignals::PageSignals(PageChannel& channel) {
    watched.store(&channel);
    SetConsoleCtrlHandler(onControl, TRUE);
}

PageSignals::~PageSignals() {
    SetConsoleCtrlHandler(onControl, FALSE);
    watched.store(nullptr);
}

}  // namespace tvrhost
