#include "examples/catalog/catalog.h"

namespace catalog {

Family scanFamily() { return {"Scan", {}}; }

}  // namespace catalog
