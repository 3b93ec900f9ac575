// Fitting a tent and a few taps to a gaussian.

#include <algorithm>
#include <cmath>

#include "blur/gaussian.h"

namespace zeb {
namespace {

// Makes the taps add up to whole weights. The outer ones share the excess by their size, and the centre takes the rest.
void balance(IMGGAUSSTABLE& table) {
  int sum = table.taps[0];
  for (int i = 1; i <= table.lastTap; ++i) sum += 2 * table.taps[i];
  int excess = sum % 256;
  if (excess > 128) excess -= 256;

  table.tapSum = sum;
  for (int i = 1; i <= table.lastTap && excess != 0; ++i) {
    const int share = table.taps[i] * excess / sum;
    table.taps[i] -= share;
    table.tapSum -= 2 * share;
  }
  const int rest = table.tapSum % 256;
  table.taps[0] -= rest;
  table.tapSum -= rest;
}

}  // namespace

IMGGAUSSTABLE IMGKrnBuildGaussianTable(int radius) {
  const double sigma = radius / 100.0 + 0.175;
  // At this distance the bell touches the tent's side.
  const double contact = sigma / 0.7;
  const int tent = static_cast<int>(sigma * sigma / contact + contact);
  const double amplitude = std::exp(contact * contact / (2 * (sigma * sigma))) * (tent - contact);
  const auto bell = [&](int x) { return amplitude * std::exp(-(x * x) / (2 * (sigma * sigma))); };

  int last = static_cast<int>(contact);
  while (last > 0 && std::abs(bell(last) - tent + last) < 0.001 * sigma * amplitude) --last;

  IMGGAUSSTABLE table{.lastTap = last, .tentRadius = tent};
  for (int i = 0; i <= last; ++i) {
    table.taps[i] = static_cast<int>(256 * (bell(i) - (tent - i)) + 0.5);
    if (table.taps[i] == 0) {
      table.lastTap = std::max(i - 1, 1);
      break;
    }
  }
  balance(table);
  return table;
}

}  // namespace zeb
