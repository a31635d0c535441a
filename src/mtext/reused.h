// Reused<T>: working space that decoding calls hand on to each other instead of allocating it
// anew. One T per type is shared: a call takes it while no other call holds it, and a call that
// finds it held (another thread decoding at the same time) works in a fresh T of its own. The
// shared T is a plain static, not thread_local, so that the module can still be unloaded:
// thread-local destructors would pin it in memory.
#pragma once

#include <atomic>

namespace tvr {

template <class T>
class Reused {
  public:
    Reused() : shared_(!busy().test_and_set(std::memory_order_acquire)) {}
    ~Reused() {
        if (shared_) busy().clear(std::memory_order_release);
    }
    Reused(const Reused&) = delete;
    Reused& operator=(const Reused&) = delete;

    T& get() { return shared_ ? sharedObject() : own_; }

  private:
    static std::atomic_flag& busy() {
        static std::atomic_flag flag;
        return flag;
    }
    static T& sharedObject() {
        static T object;
        return object;
    }

    bool shared_;
    T own_;
};

}  // namespace tvr
