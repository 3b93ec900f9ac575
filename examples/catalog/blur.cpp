#include "examples/catalog/catalog.h"

namespace catalog {

Family blurFamily() { return {"Blur", {}}; }

}  // namespace catalog
