#include "examples/catalog/catalog.h"

namespace catalog {

Family colorFamily() { return {"Colour", {}}; }

}  // namespace catalog
