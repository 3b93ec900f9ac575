#include <sched.h>
#include <zebplatform/tasks.h>

#include <algorithm>
#include <atomic>

namespace zeb {
namespace {

constexpr int kMaxCpuCount = 256;

std::atomic<int> chosenCpuCount{0};  // 0 until it is set or first asked for.

int availableCpuCount() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

void MTSetCPUCount(int count) { chosenCpuCount = std::min(count > 0 ? count : availableCpuCount(), kMaxCpuCount); }

int MTGetCPUCount() {
  if (chosenCpuCount == 0) MTSetCPUCount(0);
  return chosenCpuCount;
}
