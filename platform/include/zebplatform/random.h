// Random numbers that repeat on every machine. Each thread has a sequence of its own.
#pragma once

#include <zebplatform/export.h>

#include <cstdint>

/// The calling thread's generator state. Assigning to it seeds the sequence.
ZEB_API uint32_t& MTRandomState();

/// Draws from the calling thread's sequence. It keeps the state in a register while it lives and hands it back at the
/// end, so make one outside the pixel loop, and only one at a time.
class MTRandom {
 public:
  static constexpr int kMax = 32767;

  MTRandom() : state_(MTRandomState()) {}
  ~MTRandom() { MTRandomState() = state_; }
  MTRandom(const MTRandom&) = delete;
  MTRandom& operator=(const MTRandom&) = delete;

  /// The next value, 0 to `kMax`.
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>(state_ >> 16) & kMax;
  }

 private:
  uint32_t state_;
};
