#include <zebplatform/opencl.h>

#include <cstdlib>

#include "tests/support/picture.h"

namespace test {
namespace {

using namespace ZebOpenCL;

// Only the OpenCL route reads the source, so a destination that starts black shows which route was taken.
Picture intoBlack(BWLensParams lens, const Picture& picture, const tagRECT* area = nullptr) {
  const ImageHandle source = imageOf(picture), black = zeb::makeImage(picture.type, picture.width, picture.height);
  EXPECT_EQ(
      IMGDoEffect(IMG_EFFECT_BW_LENS, &lens, source.get(), area, nullptr, black.get(), area, nullptr, nullptr, {}), 1);
  return pictureOf(black.get());
}

class OnOpenCL : public testing::Test {
 protected:
  void SetUp() override {
    const bool hasDevice = GetOpenCLManager().RegisterProgram("idle", "idle", "__kernel void idle(int n) {}");
    if (!hasDevice && !std::getenv("ZEB_REQUIRE_OPENCL")) GTEST_SKIP() << "There is no OpenCL device.";
    ASSERT_TRUE(hasDevice);
    SetOpenCLEnabled(true);
  }
  void TearDown() override { SetOpenCLEnabled(false); }
};

TEST_F(OnOpenCL, TheKernelAgreesWithTheProcessorOnEveryStrip) {
  EXPECT_EQ(intoBlack({}, row(R_IMG_RGB, {0, 0, 255})).samples, (Samples{102, 102, 102}));

  // Three strips of one row and two rows over: more than one further strip.
  const Picture picture = noise(R_IMG_RGB, 600001, 5);
  BWLensParams lens{{10, 90, 55, 120, -20, 70}};
  const Picture onDevice = intoBlack(lens, picture), onProcessor = applied(IMGBWLensPrep(R_IMG_RGB, &lens), picture);
  // A hue that single precision puts just below a whole degree moves the grey by that degree's worth.
  EXPECT_TRUE(samePixels(onDevice, onProcessor, 6));
  size_t equal = 0;
  for (size_t i = 0; i < onDevice.samples.size(); ++i) equal += onDevice.samples[i] == onProcessor.samples[i];
  EXPECT_GT(equal, onDevice.samples.size() * 97 / 100);
}

TEST_F(OnOpenCL, RunsThatTheKernelCannotDoStayOnTheProcessor) {
  const Picture picture = noise(R_IMG_RGB, 9, 7), black = flat(R_IMG_RGB, 9, 7, {0, 0, 0});
  const tagRECT part{1, 5, 7, 1};
  EXPECT_TRUE(samePixels(intoBlack({}, picture, &part), black));
  EXPECT_TRUE(samePixels(intoBlack({.tintOn = 1}, picture), black));
  EXPECT_TRUE(samePixels(intoBlack({.passThrough = 1}, picture), black));
  SetOpenCLEnabled(false);
  EXPECT_TRUE(samePixels(intoBlack({}, picture), black));
}

TEST_F(OnOpenCL, TheBridgeReportsWhatFails) {
  IOpenCLManager& manager = GetOpenCLManager();
  const kernel_arg twoNumbers[] = {create_cl_arg(1), create_cl_arg(2)};
  EXPECT_FALSE(manager.RegisterProgram("misnamed", "absent", "__kernel void present() {}"));
  EXPECT_FALSE(manager.RunKernel("misnamed", {1, 1}, {}).get());
  EXPECT_FALSE(manager.RunKernel("", {1, 1}, {}).get());
  EXPECT_FALSE(manager.RunKernel("idle", {1, 1}, twoNumbers).get());
}

// The loader reads its list of drivers once, so this needs a process of its own.
TEST(WithoutADevice, TheProcessorGivesTheResult) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    setenv("OCL_ICD_VENDORS", "/nonexistent", 1);
    const bool wasOff = !OpenCLIsEnabled();
    SetOpenCLEnabled(true);
    const Picture red = row(R_IMG_RGB, {0, 0, 255});
    BWLensParams lens;
    const bool isRight = applied(IMG_EFFECT_BW_LENS, &lens, red).samples == Samples{102, 102, 102};
    std::exit(wasOff && isRight && intoBlack(lens, red).samples == Samples{0, 0, 0} ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace test
