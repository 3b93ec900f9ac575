#include "examples/catalog/catalog.h"

namespace catalog {

Family chainFamily() { return {"Chains", {}}; }

}  // namespace catalog
