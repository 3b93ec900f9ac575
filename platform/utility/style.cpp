#include <zebplatform/style.h>
#include <zebplatform/support/guard.h>

Tessaro::Style* Tessaro::Style::CreateFlattenedStyle(const Style& style) {
  return zeb::guard<Style*>(nullptr, [&] {
    auto flat = std::make_unique<Style>();
    // Inserting never replaces, so the nearest style wins.
    for (const Style* level = &style; level; level = level->parent.get()) {
      flat->properties.insert(level->properties.begin(), level->properties.end());
    }
    return flat.release();
  });
}
