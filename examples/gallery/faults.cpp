#include "examples/gallery/faults.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace gallery {
namespace {

// Bottom row first, blue, green, red, rows packed.
struct Pixels {
  uint8_t* at(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * width + x) * 3; }
  void set(int x, int y, uint8_t value) {
    if (x >= 0 && y >= 0 && x < width && y < height) std::fill_n(at(x, y), 3, value);
  }

  int width, height;
  std::vector<uint8_t> bytes;
};

// The same numbers on every run, so that the pictures only change when an effect does.
class Dice {
 public:
  int below(int bound) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 8) % static_cast<unsigned>(bound));
  }

 private:
  unsigned state_ = 1;
};

// A speck in one pixel of every 25, black or white: the grain of a poor scan or a noisy sensor.
void addSpecks(Pixels& pixels) {
  Dice dice;
  const int64_t count = int64_t{pixels.width} * pixels.height / 25;
  // One number to a statement, since a call may work out its arguments in any order. This order keeps the pictures
  // that GCC builds have always drawn.
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t value = dice.below(2) ? 255 : 0;
    const int y = dice.below(pixels.height);
    const int x = dice.below(pixels.width);
    pixels.set(x, y, value);
  }
}

// Dark dust of two pixels across, and long pale scratches of one, as on an old print.
void addDustAndScratches(Pixels& pixels) {
  Dice dice;
  const int side = std::max(pixels.width, pixels.height);
  for (int i = 0; i < side / 2; ++i) {
    const int x = dice.below(pixels.width), y = dice.below(pixels.height);
    for (const int d : {0, 1, 2, 3}) pixels.set(x + d % 2, y + d / 2, 20);
  }
  for (int i = 0; i < 12; ++i) {
    const double x = dice.below(pixels.width), y = dice.below(pixels.height);
    const double angle = dice.below(360) * 3.14159265358979 / 180, length = side / 4.0 + dice.below(side / 4 + 1);
    for (int step = 0; step < length; ++step) {
      pixels.set(static_cast<int>(x + step * std::cos(angle)), static_cast<int>(y + step * std::sin(angle)), 235);
    }
  }
}

// The odd rows were taken a moment later than the even ones, while the subject moved to the right.
void interlace(Pixels& pixels) {
  const int shift = std::max(pixels.width / 80, 2);
  for (int y = 1; y < pixels.height; y += 2) {
    uint8_t* row = pixels.at(0, y);
    std::rotate(row, row + static_cast<size_t>(pixels.width - shift) * 3, row + static_cast<size_t>(pixels.width) * 3);
  }
}

std::function<void(Pixels&)> faultRemovedBy(const std::string& effect) {
  if (effect == "remove_noise" || effect.starts_with("scan_noise")) return addSpecks;
  if (effect == "dust_and_scratch") return addDustAndScratches;
  if (effect == "deinterlace") return interlace;
  return nullptr;
}

}  // namespace

Image withFault(const std::string& effect, const _RIMAGE* picture) {
  const auto addFault = faultRemovedBy(effect);
  if (!addFault || RIPGetImageType(picture) != R_IMG_RGB) return nullptr;

  const int width = RIPGetWidth(picture), height = RIPGetHeight(picture), stride = 3 * width;
  Pixels pixels{width, height, std::vector<uint8_t>(static_cast<size_t>(stride) * height)};
  check(RIPGetImageDataEx(picture, 0, 0, width, height, stride, pixels.bytes.data()), "reading the picture");
  addFault(pixels);
  Image faulty = newImage(R_IMG_RGB, width, height);
  check(RIPSetImageData(faulty.get(), 0, 0, width, height, stride, pixels.bytes.data(), 0), "writing the picture");
  return faulty;
}

}  // namespace gallery
