// The OpenCL manager: one device, one queue and one kernel at a time.
//
// The device and the compiled kernels are kept until the process ends, and not released even then, since the driver may
// be gone by that time.

#include <zebplatform/opencl.h>
#include <zebplatform/support/guard.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/opencl/loader.h"

namespace zeb {
namespace {

using namespace ZebOpenCL;
using Object = OpenCLCalls::Object;
using OwnedObject = std::unique_ptr<void, OpenCLCalls::Release>;

// Off until SetOpenCLEnabled turns it on. It is atomic, so threads may set and read it without a
// lock. Manager does not consult it: programs are compiled and run whatever it says.
std::atomic<bool> isOpenCLEnabled{false};

// One context and one queue on the first device that gives both. It has no lock of its own:
// Manager calls it with its mutex held.
class Device {
 public:
  // Null if there is none that works.
  static Device* open() {
    const std::optional<OpenCLCalls> cl = OpenCLCalls::load();
    // Zero-filled, so that entries the driver leaves alone stay null and are skipped in the loop.
    // No more than 16 platforms are looked at.
    std::array<Object, 16> platforms{};
    if (!cl || cl->getPlatforms(platforms.size(), platforms.data(), nullptr) != 0) return nullptr;
    for (Object platform : platforms) {
      Object device = nullptr;
      // A platform without a device answers with an error, and the next one is tried.
      if (!platform || cl->getDevices(platform, OpenCLCalls::kAnyDevice, 1, &device, nullptr) != 0) continue;
      // Owned from the start, so that a context whose queue cannot be made is released before the
      // loop goes on.
      OwnedObject context(cl->createContext(nullptr, 1, &device, nullptr, nullptr, nullptr), cl->releaseContext);
      Object queue = context ? cl->createQueue(context.get(), device, 0, nullptr) : nullptr;
      if (queue) return new Device(*cl, std::move(context), queue);
    }
    return nullptr;
  }

  // Null on failure.
  Object compile(const char* kernelName, const char* text) {
    // Null lengths mean that the text ends at its null character. The program may be released on
    // return, since an OpenCL kernel holds a reference to the program it came from.
    const OwnedObject program(cl_.createProgram(context_.get(), 1, &text, nullptr, nullptr), cl_.releaseProgram);
    // No device list means every device of the context, here the one, and without a callback the
    // call returns only when the build has ended.
    if (!program || cl_.buildProgram(program.get(), 0, nullptr, "-w", nullptr, nullptr) != 0) return nullptr;
    return cl_.createKernel(program.get(), kernelName, nullptr);
  }

  // Uploads the images, sets the arguments in order, starts the kernel and reads the results back,
  // giving up with false at the first step that fails. The buffers last for this one call.
  bool run(Object kernel, const std::array<size_t, 2>& globalSize, std::span<const kernel_arg> arguments) {
    std::vector<Buffer> buffers;
    for (uint32_t i = 0; i < arguments.size(); ++i) {
      if (const auto* number = std::get_if<int32_t>(&arguments[i])) {
        if (cl_.setArgument(kernel, i, sizeof *number, number) != 0) return false;
      } else {
        // The handle stays the same when the vector grows, as moving a Buffer moves only its
        // ownership. The argument's value is the handle itself, hence the address of `memory`.
        Object memory = buffers.emplace_back(upload(std::get<kernel_image>(arguments[i]))).memory.get();
        if (!memory || cl_.setArgument(kernel, i, sizeof memory, &memory) != 0) return false;
      }
    }
    // The queue is created without properties and so runs in order: each blocking read waits for
    // the kernel to end first. If the kernel cannot be queued, nothing is read back and the images
    // keep their bytes.
    return cl_.enqueueKernel(queue_, kernel, 2, nullptr, globalSize.data(), nullptr, 0, nullptr, nullptr) == 0 &&
           std::ranges::all_of(buffers, [&](const Buffer& buffer) { return download(buffer); });
  }

 private:
  struct Buffer {
    kernel_image image;
    OwnedObject memory;
  };

  Device(const OpenCLCalls& cl, OwnedObject context, Object queue)
      : cl_(cl), context_(std::move(context)), queue_(queue) {}

  // An image to be written goes up too, so that bytes which the kernel passes over come back as they were.
  Buffer upload(const kernel_image& image) {
    // Whatever is not read_only counts as written, here and in download().
    const uint64_t access = image.access == kernel_image::read_only ? OpenCLCalls::kReadOnly : OpenCLCalls::kWriteOnly;
    Object memory = cl_.createBuffer(context_.get(), access | OpenCLCalls::kCopyFromHost, image.end - image.begin,
                                     image.begin, nullptr);
    return {image, OwnedObject(memory, cl_.releaseBuffer)};
  }

  bool download(const Buffer& buffer) {
    const kernel_image& image = buffer.image;
    // An image that is only read counts as a success without a transfer.
    return image.access == kernel_image::read_only ||
           cl_.readBuffer(queue_, buffer.memory.get(), OpenCLCalls::kBlocking, 0, image.end - image.begin, image.begin,
                          0, nullptr, nullptr) == 0;
  }

  const OpenCLCalls cl_;
  const OwnedObject context_;
  Object const queue_;
};

// Keeps kernels by program id. The mutex is held for a whole run because arguments are state of
// the kernel object: two runs of one kernel would otherwise mix theirs.
class Manager final : public IOpenCLManager {
 public:
  std::future<bool> RunKernel(std::string_view programId, std::array<size_t, 2> globalSize,
                              std::span<const kernel_arg> arguments) override {
    return guard(std::future<bool>(), [&] {
      const std::lock_guard lock(mutex_);
      const auto found = kernels_.find(programId);
      std::promise<bool> outcome;
      // An unknown id or a failed compilation gives false. A kernel that is not null proves that
      // device_ was opened, so device_ needs no test. The work is done before the future is handed
      // out, which is therefore ready at once.
      outcome.set_value(found != kernels_.end() && found->second && device_->run(found->second, globalSize, arguments));
      return outcome.get_future();
    });
  }

  bool RegisterProgram(std::string_view programId, const char* kernelName, const char* text) override {
    return kernelName && text && guard(false, [&] {
             const std::lock_guard lock(mutex_);
             // Tried at the first registration only: the entry made below, even a null one, keeps
             // kernels_ from being empty again, so a machine without a working device is not
             // searched each time.
             if (kernels_.empty() && !device_) device_ = Device::open();
             // The first registration of an id counts. A later one compiles nothing, even with
             // another text, and gets the first one's answer.
             const auto [entry, isNew] = kernels_.try_emplace(std::string(programId));
             if (isNew && device_) entry->second = device_->compile(kernelName, text);
             return entry->second != nullptr;
           });
  }

 private:
  std::mutex mutex_;
  Device* device_ = nullptr;
  // The transparent comparison lets RunKernel search by string_view without building a string.
  std::map<std::string, Object, std::less<>> kernels_;  // Null for a program that could not be compiled.
};

}  // namespace
}  // namespace zeb

using namespace zeb;

void ZebOpenCL::SetOpenCLEnabled(bool isEnabled) { isOpenCLEnabled = isEnabled; }

bool ZebOpenCL::OpenCLIsEnabled() { return isOpenCLEnabled; }

ZebOpenCL::IOpenCLManager& ZebOpenCL::GetOpenCLManager() {
  static Manager manager;
  return manager;
}
