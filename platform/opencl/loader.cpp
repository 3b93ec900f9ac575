/*
 * Opens the system's OpenCL library and fills a table of function pointers by symbol name. It is
 * all or nothing: one missing symbol gives nullopt, so users of the table need not test its
 * pointers.
 */
#include "platform/opencl/loader.h"

#include <dlfcn.h>

namespace zeb {

std::optional<OpenCLCalls> OpenCLCalls::load() {
  // Never closed: drivers keep threads of their own.
  void* library = dlopen("libOpenCL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;

  bool isComplete = true;
  // Takes the pointer type from the field it fills. The cast checks nothing, so each field's
  // signature has to match the C function of that name.
  const auto find = [&]<class Call>(Call& call, const char* name) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    isComplete = isComplete && call;
  };
  OpenCLCalls calls{};
  find(calls.getPlatforms, "clGetPlatformIDs");
  find(calls.getDevices, "clGetDeviceIDs");
  find(calls.createContext, "clCreateContext");
  find(calls.createQueue, "clCreateCommandQueue");
  find(calls.createProgram, "clCreateProgramWithSource");
  find(calls.buildProgram, "clBuildProgram");
  find(calls.createKernel, "clCreateKernel");
  find(calls.createBuffer, "clCreateBuffer");
  find(calls.setArgument, "clSetKernelArg");
  find(calls.enqueueKernel, "clEnqueueNDRangeKernel");
  find(calls.readBuffer, "clEnqueueReadBuffer");
  find(calls.releaseContext, "clReleaseContext");
  find(calls.releaseProgram, "clReleaseProgram");
  find(calls.releaseBuffer, "clReleaseMemObject");
  return isComplete ? std::optional(calls) : std::nullopt;
}

}  // namespace zeb
