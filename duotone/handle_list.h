// An ink's doubly linked list of handles.
#pragma once

#include <memory>
#include <vector>

#include "duotone/settings.h"

namespace zeb {

/// Nodes made ahead of time, so that changing lists cannot fail half way.
class SpareHandles {
 public:
  /// Adds as many as the ink lacks to have `length`.
  void provideFor(const LINEINFODUO& ink, size_t length);
  LINEHANDLE* take() noexcept;

 private:
  std::vector<std::unique_ptr<LINEHANDLE>> nodes_;
};

/// Brings a list to a length by adding or removing nodes after its head, so that the ends stay the nodes they were.
/// The caller sets the points.
void resizeList(LINEINFODUO& ink, size_t length, SpareHandles& spares) noexcept;

/// The points of all nodes, from the head on.
Points pointsOf(const LINEINFODUO& ink);

}  // namespace zeb
