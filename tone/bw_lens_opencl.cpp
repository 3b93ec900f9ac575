// The black-and-white lens on an OpenCL device.
//
// The picture goes through the kernel in strips of about a million pixels. The results gather in an image of their own
// and reach the destination only when all have come, so that after a failure the processor still finds it untouched.

#include "tone/bw_lens_opencl.h"

#include <zebplatform/opencl.h>
#include <zebplatform/support/block.h>

#include <algorithm>
#include <vector>

#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/routines.h"
#include "tone/bw_lens_params.h"

namespace zeb {
namespace {

using ZebOpenCL::kernel_image;

constexpr const char* kProgramId = "6f1d3b52-8c47-4e0a-9b6e-27a5c0d4e913";
// Aimed at rather than kept to: a picture just short of two million pixels still goes as one
// strip.
constexpr int64_t kStripPixels = 1'000'000;

// The same rule as the processor's, in single precision, with contraction off so that products and
// sums are rounded separately. Pure red at 40 percent has hue 0 and full saturation, and writes
// 102 to all three bytes. Red stands again as a seventh percentage, so hues from 300 on find their
// second primary without wrapping. A grey skips hue_of, which would divide by a spread of 0.
constexpr const char* IMGOpenCLKernelSource = R"(
#pragma OPENCL FP_CONTRACT OFF

// In whole degrees.
uint hue_of(int r, int g, int b, int high, float spread) {
  const float sextants = r == high ? (g - b) / spread : g == high ? 2 + (b - r) / spread : 4 + (r - g) / spread;
  const float degrees = sextants * 60;
  return (uint)(degrees < 0 ? degrees + 360 : degrees);
}

__kernel void bw_lens_effect(__global const uchar* src, uint srcStride, __global uchar* dst, uint dstStride,
                             int red, int yellow, int green, int cyan, int blue, int magenta) {
  const size_t x = get_global_id(0), y = get_global_id(1);
  __global const uchar* in = src + y * srcStride + 3 * x;
  const int b = in[0], g = in[1], r = in[2];
  const int high = max(r, max(g, b)), spread = high - min(r, min(g, b));
  const int saturation = high == 0 ? 0 : spread * 255 / high;
  const uint hue = saturation == 0 ? 0 : hue_of(r, g, b, high, spread);

  // The percentage for this hue, between those of the two primaries around it.
  const int percents[7] = {red, yellow, green, cyan, blue, magenta, red};
  const float first = hue < 360 ? percents[hue / 60] : 0, second = hue < 360 ? percents[hue / 60 + 1] : 0;
  const float firstShare = (60 - hue % 60) / 60.0f * 100;
  const float percent = firstShare * first / 100 + (100 - firstShare) * (second / 100);

  const float s = saturation / 255.0f * 100, v = high / 255.0f * 100;
  const float brightness = clamp((100 - s) * v / 100 + percent * s / 100 * v / 100, 0.0f, 100.0f);
  __global uchar* out = dst + y * dstStride + 3 * x;
  out[0] = out[1] = out[2] = (uchar)(brightness / 100 * 255);
}
)";

// The kernel knows only the six percentages, and only whole RGB images.
bool suitsKernel(const EFFECT_DATA& run, const IMGMAPPARAMS& effect, const BWLensParams& lens) {
  const auto isWholeRgb = [](const _RIMAGE* image, const tagRECT& rect) {
    return RIPGetImageType(image) == R_IMG_RGB && rect == RIPGetImageRect(image);
  };
  // One value goes to all three bytes, so a tint cannot be made, and the strips start at 0, 0 and
  // span the full width, so a part of an image or a shifted copy cannot be done either.
  return effect.imageType == R_IMG_RGB && !lens.tintOn && !lens.passThrough && !bothHaveAlpha(run) &&
         run.srcRect == run.dstRect && isWholeRgb(run.srcImage, run.srcRect) && isWholeRgb(run.dstImage, run.dstRect);
}

void IMGOpenCLAddIntArg(int value, const ZebOpenCL::ArgumentSink& deliver) { deliver(ZebOpenCL::create_cl_arg(value)); }

// Describes the block's memory from its first byte to the end of its last row, the stride's
// padding included. The size is reckoned in 64 bits. The result is read back from that memory, so
// the block has to outlive the run.
kernel_image kernelImageOf(const Block& block, kernel_image::Access access) {
  return {access, block.data, block.data + int64_t{block.stride} * block.rect.height(),
          static_cast<uint32_t>(block.stride)};
}

bool convertStrip(const _RIMAGE* source, _RIMAGE* result, const tagRECT& strip, const BWLensParams& lens) {
  const OwnedBlock in = copyOf(source, strip), out(strip, in.pixelBytes);
  std::vector<ZebOpenCL::kernel_arg> arguments;
  const ZebOpenCL::ArgumentSink append = [&](const ZebOpenCL::kernel_arg& argument) { arguments.push_back(argument); };
  // The arguments are matched by position, so the order here has to follow the kernel's
  // parameters: source, destination, then the six percentages from red to magenta.
  create_cl_args(kernelImageOf(in, kernel_image::read_only), append);
  create_cl_args(kernelImageOf(out, kernel_image::write_only), append);
  for (const int percent : lens.huePercent) IMGOpenCLAddIntArg(percent, append);

  std::future<bool> outcome =
      ZebOpenCL::GetOpenCLManager().RunKernel(kProgramId, {size_t(strip.width()), size_t(strip.height())}, arguments);
  // A future without a state means that the run never began. Otherwise get() waits for the end,
  // which must come before `out` is read and before both blocks are freed.
  if (!outcome.valid() || !outcome.get()) return false;
  writeBlock(result, out);
  return true;
}

// Null on failure.
ImageHandle convertImage(const _RIMAGE* source, const BWLensParams& lens) {
  if (!ZebOpenCL::GetOpenCLManager().RegisterProgram(kProgramId, "bw_lens_effect", IMGOpenCLKernelSource))
    return nullptr;

  const int width = RIPGetWidth(source), height = RIPGetHeight(source);
  // At least one strip, so that the next line does not divide by 0. A picture of 7500 by 1000
  // makes 7 full strips of 142 rows, and the 6 rows left over form an eighth.
  const int64_t fullStrips = std::max<int64_t>(1, int64_t{width} * height / kStripPixels);
  // A very wide picture can have fewer rows than strips; without the lower limit of 1, the loop
  // below would not advance.
  const int rows = std::max(1, static_cast<int>(height / fullStrips));
  ImageHandle result = makeImage(R_IMG_RGB, width, height);
  for (int y = 0; y < height; y += rows) {
    // One failed strip gives up the whole result, including the strips that were already done.
    if (!convertStrip(source, result.get(), tagRECT::at(0, y, width, std::min(rows, height - y)), lens)) return nullptr;
  }
  return result;
}

}  // namespace

// Decides whether the run suits the device, converts the whole picture into a separate image, and
// then copies it over. The cast gives null when the effect carries another kind of parameters, and
// the run is then declined.
bool tryBWLensOnOpenCL(const EFFECT_DATA& run, const IMGMAPPARAMS& effect) {
  const auto* params = dynamic_cast<const BWLENSPARAMS*>(effect.effectParams);
  if (!ZebOpenCL::OpenCLIsEnabled() || !params || !suitsKernel(run, effect, params->lens)) return false;

  const ImageHandle result = guard(ImageHandle(), [&] { return convertImage(run.srcImage, params->lens); });
  if (!result) return false;
  // A failure here is not answered with false, which promises that nothing was written: the copy
  // may already have changed the destination.
  require(IMGBlitRect(run.dstImage, run.dstRect, result.get(), 0, 0, RIP_ROP_COPY));
  return true;
}

}  // namespace zeb
