// Page signals (page_signals.h) on POSIX systems: a thread takes SIGINT and SIGTERM, which are
// blocked in every other thread, so they arrive there only.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "page_signals.h"

namespace tvrhost {

struct PageSignals::Watch {
    sigset_t set;
    std::thread thread;
};

PageSignals::PageSignals(PageChannel& channel) : watch_(std::make_unique<Watch>()) {
    sigset_t* set = &watch_->set;
    sigemptyset(set);
    sigaddset(set, SIGINT);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGUSR1);  // ends the watch
    pthread_sigmask(SIG_BLOCK, set, nullptr);
    watch_->thread = std::thread([set, &channel] {
        for (;;) {
            int signal = 0;
            if (sigwait(set, &signal) != 0 || signal == SIGUSR1) return;
            if (signal == SIGINT) {
                channel.interrupt();
            } else {
                channel.close();
            }
        }
    });
}

PageSignals::~PageSignals() {
    pthread_kill(watch_->thread.native_handle(), SIGUSR1);
    watch_->thread.join();
}

}  // namespace tvrhost
