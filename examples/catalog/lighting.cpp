#include "examples/catalog/catalog.h"

namespace catalog {

Family lightingFamily() { return {"Lighting", {}}; }

}  // namespace catalog
