// Turns a fuzzer's bytes into values: mostly plausible ones, so that the work gets done, and often the worst.
#pragma once

#include <zebimg/effects.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace fuzz {

// Aborts instead of returning a failure, so that the fuzzer sees a crash and keeps the input.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "It does not hold that %s\n", what);
  std::abort();
}

class Input {
 public:
  explicit Input(std::span<const uint8_t> bytes) : bytes_(bytes) {
    uint32_t seed = 0;
    // The last four bytes, or fewer if there are no more, seed the generator, so an input replays
    // with the same values. They are still read as ordinary bytes too. The bytes 1, 2 give 258.
    for (const uint8_t value : bytes.last(std::min(bytes.size(), sizeof seed))) seed = seed << 8 | value;
    beyond_.seed(seed);
  }

  /// Past the end the bytes are random, so that a short input fills a long record too.
  int byte() { return next_ < bytes_.size() ? bytes_[next_++] : static_cast<int>(beyond_() >> 8 & 255); }
  // Takes one byte, so `count` lies in 1 to 256. A zero byte answers no unless `count` is 1; for
  // 64, four of the 256 byte values answer yes.
  bool oneIn(int count) { return byte() % count == count - 1; }

  // Reads as many bytes as the range needs, lowest first, and none if it holds a single value. For
  // 0 to 400 the bytes 200, 1 make 456, and 456 % 401 gives 55. `low` must not exceed `high`, or
  // the count could be zero and the remainder undefined. The sums are in 64 bits because INT_MIN
  // to INT_MAX has 2^32 values.
  int between(int low, int high) {
    const int64_t count = int64_t{high} - low + 1;
    int64_t value = 0;
    for (int64_t reach = 1; reach < count; reach *= 256) value += reach * byte();
    return static_cast<int>(low + value % count);
  }

  template <class T>
  T oneOf(std::initializer_list<T> values) {
    // One byte chooses, so a value that is listed twice comes up about twice as often, and entries
    // past the 256th would not be reached.
    return values.begin()[byte() % values.size()];
  }

  int number() {
    switch (byte() % 16) {
      case 0 ... 3: return between(0, 3);
      case 4 ... 5: return between(-1, 14);
      case 6 ... 8: return between(0, 100);
      case 9: return between(-128, 127);
      case 10: return between(0, 400);
      case 11: return between(-4000, 4000);
      case 12: return oneOf({100, -100, 180, 255, 256, 360, 1000, 32767, 65535, 65536, IMG_CENTRE_OF_BOUNDS});
      // The shift spreads the results over many magnitudes. The left operand of >> is evaluated
      // first, so the bytes are taken in a fixed order.
      case 13: return between(INT_MIN, INT_MAX) >> between(0, 15);
      default: return oneOf({INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, 1 << 30, -(1 << 30)});
    }
  }

  template <class Real>
  Real real() {
    using Limits = std::numeric_limits<Real>;
    constexpr Real kInfinity = Limits::infinity();
    // Half of the draws lie between -1.28 and 1.27, three in eight are whole numbers, and one in
    // eight is a special or extreme value.
    switch (byte() % 8) {
      case 0 ... 3: return static_cast<Real>(between(-128, 127)) / 100;
      case 4 ... 6: return static_cast<Real>(number());
      default: return oneOf({Limits::quiet_NaN(), kInfinity, -kInfinity, Limits::max(), -Limits::max(), Limits::min()});
    }
  }

  unsigned imageType() {
    return oneOf({R_IMG_RGB, R_IMG_RGB, R_IMG_RGB, R_IMG_GRAY, R_IMG_GRAY, R_IMG_CMYK, R_IMG_LAB, R_IMG_PALETTED,
                  R_IMG_MASK, R_IMG_RGB48, R_IMG_GRAY16, R_IMG_BW});
  }

  /// Zeroed memory that lasts as long as the input, in a block of its own so that a step beyond it shows.
  template <class T>
  T* allocate(size_t count = 1) {
    T* values = new T[count]();
    // The deleter is made while T is known, so blocks of different types can share one vector and
    // still be freed as arrays. When the vector grows, it moves the pointers and not the blocks,
    // so earlier results stay valid.
    blocks_.emplace_back(values, std::default_delete<T[]>());
    return values;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
  std::minstd_rand beyond_;
  std::vector<std::shared_ptr<void>> blocks_;
};

// ---- fill(input, value) gives any value of its type whose pointers are valid ----------------------------------------

template <class T>
T any(Input& in);
// Declared ahead because the overloads for records with pointers call it. The default count may
// stand only here, not at the definition as well.
template <class T>
T* arrayOrNull(Input& in, size_t count = 1);

// The general case. A type that holds pointers needs its own overload, since the last branch would
// write numbers over them. Such overloads win because they are not templates, and the calls in
// here find even later ones through Input's namespace.
template <class T>
void fill(Input& in, T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    value = in.real<T>();
  } else if constexpr (std::is_integral_v<T>) {
    value = static_cast<T>(in.number());
  } else if constexpr (std::is_array_v<T>) {
    for (auto& element : value) fill(in, element);
  } else {
    // A record of whole numbers. Some keep their defaults, or few records would get past their checks.
    for (int32_t& word : std::span(reinterpret_cast<int32_t*>(&value), sizeof value / sizeof(int32_t))) {
      if (!in.oneIn(4)) word = in.number();
    }
  }
}

// Leaves the object as it was constructed; the template would overwrite its words with numbers.
inline void fill(Input&, ColorSystem::ColorContext&) {}

inline void fill(Input& in, CLR_COLORSPEC& color) {
  const bool garbage = in.oneIn(8);
  color = {};
  color.model = in.oneOf({CLR_RGB, CLR_RGB, CLR_RGB, CLR_CMYK, CLR_CMYK255, CLR_HSB, CLR_HLS, CLR_GRAY, CLR_LAB,
                          CLR_INDEX, CLR_LAB255, CLR_RGB48, CLR_GRAY16, CLR_NONE});
  // Ordinary components stay within 0 to 255. The factor 257 stretches them over all 16 bits: 255
  // becomes 65535, and 128 becomes 32896.
  for (uint16_t& component : color.components) component = static_cast<uint16_t>(in.byte() * (garbage ? 257 : 1));
  if (garbage && in.oneIn(4)) fill(in, color.model);
}

inline void fill(Input& in, __RPALETTE& palette) {
  palette.count = static_cast<int16_t>(in.oneIn(2) ? RIP_MAX_PALETTE_ENTRIES : in.between(1, RIP_MAX_PALETTE_ENTRIES));
  // Now and then the count is no valid one: cut to 16 bits, 65535 turns into -1.
  if (in.oneIn(32)) fill(in, palette.count);
  // A single byte seeds all the entries, so that a palette does not use up the input. They are
  // filled whatever the count says.
  std::minstd_rand random(in.byte());
  for (uint8_t& sample : palette.entries) sample = static_cast<uint8_t>(random() >> 8);
}

template <class... T>
void fillEach(Input& in, T&... values) {
  (fill(in, values), ...);
}

inline void fill(Input& in, ToneMapParams& p) { p.table = arrayOrNull<uint8_t>(in, IMG_TONE_TABLE_SIZE); }
inline void fill(Input& in, ThresholdParams& p) { fillEach(in, p.channel, p.mode, p.low, p.threshold, p.high); }
inline void fill(Input& in, AddNoiseParams& p) { fillEach(in, p.noiseKind, p.colorMode, p.level, p.density, p.color); }
inline void fill(Input& in, ChannelMixerParams& p) { fillEach(in, p.monochrome, p.cmyk, p.mix); }

inline void fill(Input& in, ReplaceColorsParams& p) {
  fillEach(in, p.from, p.to, p.skipNeutral, p.direct, p.tolerance);
}

inline void fill(Input& in, BWLensParams& p) {
  fillEach(in, p.huePercent, p.tintOn, p.tintHue, p.tintSaturation);
  // Not left to fill, whose numbers are mostly nonzero and would switch this on far more often.
  p.passThrough = in.oneIn(8);
}

inline void fill(Input& in, SampleTargetParams& p) {
  fillEach(in, p.channel, p.useShadows, p.useMidtones, p.useHighlights, p.allChannels, p.shadowSample, p.shadowTarget,
           p.midtoneSample, p.midtoneTarget, p.highlightSample, p.highlightTarget);
}

inline void fill(Input& in, GradientMapLensParams& p) {
  fill(in, p.count);
  // The count keeps its drawn value, even if negative or too large, while the bounds here and in
  // the sort keep the writes inside the arrays.
  for (int i = 0; i < std::min<int>(p.count, IMG_MAX_GRADIENT_STOPS); ++i) fillEach(in, p.positions[i], p.colors[i]);
  // Three times in four the positions are put in ascending order; the colours stay where they are.
  if (!in.oneIn(4)) std::sort(p.positions, p.positions + std::clamp<int>(p.count, 0, IMG_MAX_GRADIENT_STOPS));
}

inline void fill(Input& in, IMG_CONVERTTOPALETTED_PARAMS& p) {
  fillEach(in, p.colorCount, p.smoothing, p.ditherMode, p.paletteType, p.weights, p.color, p.useFirstWeight);
}

inline void fill(Input& in, LIGHTSOURCETYPE& p) {
  fillEach(in, p.posX, p.posY, p.lightColor, p.lightType, p.height, p.azimuth, p.elevation, p.intensity, p.coneAngle,
           p.focus, p.pushToWhite, p.enabled);
  p.settings = arrayOrNull<LIGHTINGFXSETTINGS>(in);
}

// Of a wireframe's state the host fills in only the parameters.
inline void fill(Input& in, PINCHWIREFRAME& p) { fillEach(in, p.amount, p.centreX, p.centreY); }
inline void fill(Input& in, SWIRLWIREFRAME& p) { fillEach(in, p.angle, p.centreX, p.centreY); }
inline void fill(Input& in, MAPOBJECTWIREFRAME& p) { fillEach(in, p.percent, p.mode); }

inline void fill(Input& in, RIPPLEWIREFRAME& p) {
  fillEach(in, p.perpendicular, p.waveForm, p.period, p.amplitude, p.perpendicularAmplitude, p.angle);
}

inline void fill(Input& in, ZIGZAGWIREFRAME& p) {
  fillEach(in, p.waves, p.amplitude, p.damping, p.style, p.centreX, p.centreY);
}

template <class T>
T any(Input& in) {
  // Initialised first, because fill may leave some words, or the whole value, untouched.
  T value{};
  fill(in, value);
  return value;
}

template <class T>
T* arrayOrNull(Input& in, size_t count) {
  if (in.oneIn(64)) return nullptr;
  T* values = in.allocate<T>(count);
  for (T& value : std::span(values, count)) fill(in, value);
  return values;
}

/// Calls `function` with the given arguments, followed by any for the rest. Each pointer among those is to `Length`
/// values, or null.
template <size_t Length = 1, class Result, class... Parameters, class... Given>
Result callWithAny(Input& in, Result (*function)(Parameters...), Given... given) {
  // Each step draws one argument and appends it, until the list is complete. That fixes the order
  // in which the bytes are used; arguments drawn within one call could be evaluated in any order.
  if constexpr (sizeof...(Given) == sizeof...(Parameters)) {
    return function(given...);
  } else {
    using Next = std::remove_cvref_t<std::tuple_element_t<sizeof...(Given), std::tuple<Parameters...>>>;
    if constexpr (std::is_pointer_v<Next>) {
      using Value = std::remove_const_t<std::remove_pointer_t<Next>>;
      // The block belongs to `in`, so the pointer stays valid after the function returns, as long
      // as the input lives.
      return callWithAny<Length>(in, function, given..., arrayOrNull<Value>(in, Length));
    } else {
      return callWithAny<Length>(in, function, given..., any<Next>(in));
    }
  }
}

}  // namespace fuzz
