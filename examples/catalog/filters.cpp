#include "examples/catalog/catalog.h"

namespace catalog {

Family filterFamily() { return {"Filters", {}}; }

}  // namespace catalog
