#include "examples/catalog/catalog.h"

namespace catalog {

Family distortFamily() { return {"Distort", {}}; }

}  // namespace catalog
