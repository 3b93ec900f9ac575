// Auto crop: the rectangle of a page that holds print.

#include <zebimg/effects/scan.h>

#include "engine/prepared.h"
#include "scan/content.h"
#include "scan/page.h"

namespace zeb {
namespace {

// Print that reaches the frame is taken to go on to the edge. Elsewhere it gets a margin, if there is room for one.
tagRECT withMargins(tagRECT content, const tagRECT& page) {
  constexpr int kMargin = 4;
  if (content.left == kFrameColumns) content.left = page.left;
  if (content.bottom == kFrameRows) content.bottom = page.bottom;
  if (content.top == page.top - kFrameRows) content.top = page.top;

  if (content.left - kMargin > page.left) content.left -= kMargin;
  if (content.bottom - kMargin > page.bottom) content.bottom -= kMargin;
  if (content.top + kMargin < page.top) content.top += kMargin;
  if (content.right + kMargin < page.right) content.right += kMargin;
  return content;
}

// None if the page is blank.
std::optional<tagRECT> IMGScanAutoCropFind(const ConstBlock& page) {
  const ContentEdges edges = findContent(page, IMGScanAutoCropIsContent);
  if (!edges.bottom && !edges.top) return std::nullopt;

  const tagRECT& whole = page.rect;
  const tagRECT content{edges.left.value_or(whole.left), edges.top.value_or(whole.top),
                        edges.right.value_or(whole.right), edges.bottom.value_or(whole.bottom)};
  // With print only along the bottom and the top frame, each search finds the other's edge.
  if (RIPIsRRectEmpty(content)) return whole;
  return edges.isComplete() ? withMargins(content, whole) : content;
}

tagRECT inScanPixels(const tagRECT& rect, const _RIMAGE* scan) {
  const auto scaled = [](int position, int resolution, int length) {
    const double scale = (resolution / double{RIP_RESOLUTION_PER_DPI} + 0.5) / kPageDpi;
    return static_cast<int>(std::min(position * scale, length - 1.0));
  };
  const auto column = [&](int x) { return scaled(x, RIPGetHRes(scan), RIPGetWidth(scan)); };
  const auto row = [&](int y) { return scaled(y, RIPGetVRes(scan), RIPGetHeight(scan)); };
  return {column(rect.left), row(rect.top), column(rect.right), row(rect.bottom)};
}

int IMGScanAutoCropImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS*) {
  const _RIMAGE* scan = run->dstImage;
  if (!hasGrayLevels(scan)) return IMG_ERR_UNSUPPORTED;
  tagRECT& result = paramsOf<CROPPARAMS>(*effect).rect;
  const ImageHandle page = pageOf(scan);
  if (!page) {
    result = {};
    return IMG_OK;
  }

  const tagRECT whole = RIPGetImageRect(page.get());
  const std::optional<tagRECT> content = IMGScanAutoCropFind(despeckled(page.get()));
  const tagRECT upward = content.value_or(whole);
  const tagRECT fromTheTop{upward.left, whole.top - upward.top, upward.right, whole.top - upward.bottom};
  result = isFinerThanPage(scan) ? inScanPixels(fromTheTop, scan) : fromTheTop;
  return content ? IMG_SCAN_FOUND : IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScanAutoCropPrep(unsigned imageType, const tagRECT* rect) {
  return prepare(IMG_EFFECT_SCAN_AUTO_CROP, imageType, [&](PreparedEffect& effect) {
    effect.makeParams<CROPPARAMS>().rect = rect ? *rect : tagRECT{};
    effect.imageProc = IMGScanAutoCropImage;
    effect.traits.reach = Reach::kWholeImages;
  });
}
