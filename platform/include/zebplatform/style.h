#pragma once

#include <zebplatform/export.h>

#include <map>
#include <memory>
#include <string>

namespace Tessaro {

/// Named properties. A style has those of its parent too, unless it sets them itself.
struct ZEB_API Style {
  /// A style without a parent that has every property of `style`. The caller deletes it; null when memory runs out.
  static Style* CreateFlattenedStyle(const Style& style);

  std::map<std::wstring, std::wstring> properties;
  std::shared_ptr<const Style> parent;
};

}  // namespace Tessaro
