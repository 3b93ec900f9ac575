// The bridge to OpenCL. It looks for the system's loader when it is first used, so nothing here needs OpenCL to be
// installed: without it, or without a device, no program can be registered.
#pragma once

#include <zebplatform/delegate.h>
#include <zebplatform/export.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <span>
#include <string_view>
#include <variant>

namespace ZebOpenCL {

/// Allows or forbids OpenCL for the whole process. It is forbidden until a host allows it.
ZEB_API void SetOpenCLEnabled(bool isEnabled);
ZEB_API bool OpenCLIsEnabled();

/// Rows of pixels that a kernel reads or writes. They must stay valid until its run has ended.
struct kernel_image {
  enum Access { read_only, write_only };

  Access access;
  uint8_t* begin;
  uint8_t* end;
  uint32_t bytesPerLine;
};

/// One argument of a kernel: a buffer, or a 32-bit number.
using kernel_arg = std::variant<kernel_image, int32_t>;
using ArgumentSink = KvoUtils::Delegate<void(const kernel_arg&)>;

inline kernel_arg create_cl_arg(int value) { return value; }

/// Delivers the two arguments that an image becomes: its buffer, and its bytes per line.
inline void create_cl_args(const kernel_image& image, const ArgumentSink& deliver) {
  deliver(image);
  deliver(create_cl_arg(static_cast<int>(image.bytesPerLine)));
}

/// Compiles and runs kernels on the first device that works. Safe from several threads.
class IOpenCLManager {
 public:
  /// Runs a registered kernel once for each point of a two-dimensional range. The future says whether that succeeded,
  /// and is not valid when memory ran out.
  virtual std::future<bool> RunKernel(std::string_view programId, std::array<size_t, 2> globalSize,
                                      std::span<const kernel_arg> arguments) = 0;

  /// Compiles a program, unless that has been tried under this identifier before. Answers whether it can be run.
  virtual bool RegisterProgram(std::string_view programId, const char* kernelName, const char* text) = 0;

 protected:
  ~IOpenCLManager() = default;
};

ZEB_API IOpenCLManager& GetOpenCLManager();

}  // namespace ZebOpenCL
