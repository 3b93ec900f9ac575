#pragma once

#include <functional>

namespace KvoUtils {

/// Something to be called back.
template <class Signature>
using Delegate = std::function<Signature>;

}  // namespace KvoUtils
