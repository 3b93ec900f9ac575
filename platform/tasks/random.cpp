#include <zebplatform/random.h>

uint32_t& MTRandomState() {
  thread_local uint32_t state = 1;
  return state;
}
