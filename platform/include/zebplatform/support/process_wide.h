// State that one process shares among all its runs and threads.
#pragma once

#include <pthread.h>
#include <zebplatform/support/internal.h>

namespace zeb {

/// The process's one `T`. It is never destroyed, since hosts may run effects and destroy images from their own
/// destructors; a forked child, which has none of the threads that might have held its locks, starts with a new one.
template <class T>
T& processWide() {
  static T& instance = *new T;
  [[maybe_unused]] static const int forkHandler = pthread_atfork(nullptr, nullptr, [] { new (&instance) T; });
  return instance;
}

}  // namespace zeb
