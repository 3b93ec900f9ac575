// Inside the libraries, a resource that cannot be had is an exception; at their boundary it is an answer.
#pragma once

#include <zebplatform/support/internal.h>

#include <new>

namespace zeb {

/// Runs `work`, and gives `onFailure` if that throws.
template <class Result, class Work>
Result guard(Result onFailure, Work&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return onFailure;
  }
}

/// Passes on the answer of a call that fails for lack of memory, or throws if that is null or 0.
template <class Answer>
Answer require(Answer answer) {
  if (!answer) throw std::bad_alloc();
  return answer;
}

}  // namespace zeb
