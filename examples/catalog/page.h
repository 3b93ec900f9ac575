// Made-up scans, for the effects that repair them.
#pragma once

#include "examples/catalog/catalog.h"

namespace catalog {

/// A sheet of text lying in the middle of a scanner's glass.
struct Page {
  int width;  ///< Of the scan, in pixels. The sheet's sides are three quarters of the scan's.
  int height;
  int dpi = 300;
  double degrees = 0;  ///< How far it is turned, anticlockwise.
  int lid = 255;       ///< The grey level around it.
  int paper = 245;
  unsigned seed = 0;  ///< Chooses the text.
};

/// A tiled RGB scan of the page.
Image paintPage(const Page& page);

/// A tiled RGB scan, at 600 dpi, of the scene printed with a screen of dots.
Image paintPrint(int width, int height);

}  // namespace catalog
