// The few OpenCL calls that the bridge makes, looked up in the system's loader at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeb {

// A plain table of pointers, copied freely. The signatures are written by hand in place of
// OpenCL's own header, so parameter order and widths must follow the C interface exactly.
struct OpenCLCalls {
  using Object = void*;    ///< A platform, device, context, queue, program, kernel or buffer.
  using Status = int32_t;  ///< 0 is success.
  using Release = Status (*)(Object);

  // This and the constants below are OpenCL's own values and are passed to the driver as they
  // stand.
  static constexpr uint64_t kAnyDevice = 0xFFFFFFFF;
  // Access is meant from the kernel's side: a write-only buffer is one that the kernel writes and
  // the host reads back.
  static constexpr uint64_t kWriteOnly = 1 << 1;
  static constexpr uint64_t kReadOnly = 1 << 2;
  static constexpr uint64_t kCopyFromHost = 1 << 5;
  static constexpr uint32_t kBlocking = 1;

  /// None on a machine without OpenCL.
  static std::optional<OpenCLCalls> load();

  // `room` is the number of entries that `platforms` can take; `count` may be null.
  Status (*getPlatforms)(uint32_t room, Object* platforms, uint32_t* count);
  Status (*getDevices)(Object platform, uint64_t type, uint32_t room, Object* devices, uint32_t* count);
  Object (*createContext)(const intptr_t* properties, uint32_t count, const Object* devices, void* notify, void* user,
                          Status* status);
  Object (*createQueue)(Object context, Object device, uint64_t properties, Status* status);
  Object (*createProgram)(Object context, uint32_t count, const char** texts, const size_t* lengths, Status* status);
  // A null `notify` makes the build finish before the call returns.
  Status (*buildProgram)(Object program, uint32_t count, const Object* devices, const char* options, void* notify,
                         void* user);
  Object (*createKernel)(Object program, const char* name, Status* status);
  Object (*createBuffer)(Object context, uint64_t flags, size_t size, void* bytes, Status* status);
  Status (*setArgument)(Object kernel, uint32_t index, size_t size, const void* value);
  // `offset`, `local` and `event` may be null; a null `local` leaves the group size to the driver.
  Status (*enqueueKernel)(Object queue, Object kernel, uint32_t dimensions, const size_t* offset, const size_t* global,
                          const size_t* local, uint32_t waitCount, const Object* waitFor, Object* event);
  Status (*readBuffer)(Object queue, Object buffer, uint32_t blocking, size_t offset, size_t size, void* bytes,
                       uint32_t waitCount, const Object* waitFor, Object* event);
  // These three match `Release`, so that they can serve as deleters of a unique_ptr.
  Release releaseContext;
  Release releaseProgram;
  Release releaseBuffer;
};

}  // namespace zeb
