#pragma once

/// Marks what a shared library offers to its hosts. Everything else is hidden.
#define ZEB_API __attribute__((visibility("default")))
