// What a band or a share of a stage answers the task runner, and what the run makes of the runner's answer.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/tasks.h>

namespace zeb {

/// The task runner carries only done, cancelled, out of memory and failure.
constexpr int taskResultOf(int result) {
  switch (result) {
    case IMG_OK: return MT_DONE;
    case IMG_CANCELLED: return MT_CANCELLED;
    case IMG_ERR_MEMORY: return MT_OUT_OF_MEMORY;
    default: return MT_FAILED;
  }
}

constexpr int runResultOf(int taskResult) {
  switch (taskResult) {
    case MT_DONE: return IMG_OK;
    case MT_CANCELLED: return IMG_CANCELLED;
    case MT_OUT_OF_MEMORY: return IMG_ERR_MEMORY;
    default: return IMG_ERR_FAILED;
  }
}

}  // namespace zeb
