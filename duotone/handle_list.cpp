/*
 * Keeps an ink's linked handles, its end pointers and its handle count in step. Resizing has two
 * stages: provideFor allocates and may throw, then resizeList takes the nodes made ready and
 * allocates nothing. Single handles are added and deleted only between the ends, so the head and
 * tail nodes stay in place.
 */
#include "duotone/handle_list.h"

#include <new>

namespace zeb {
namespace {

size_t lengthOf(const LINEINFODUO& ink) {
  size_t length = 0;
  for (const LINEHANDLE* handle = ink.head; handle; handle = handle->next) ++length;
  return length;
}

// After null means at the head.
void insertAfter(LINEINFODUO& ink, LINEHANDLE* before, LINEHANDLE* handle) {
  handle->prev = before;
  // Both neighbours are settled before any link changes; a missing one means that the node becomes
  // that end of the list.
  handle->next = before ? before->next : ink.head;
  (handle->prev ? handle->prev->next : ink.head) = handle;
  (handle->next ? handle->next->prev : ink.tail) = handle;
}

void erase(LINEINFODUO& ink, LINEHANDLE* handle) {
  (handle->prev ? handle->prev->next : ink.head) = handle->next;
  (handle->next ? handle->next->prev : ink.tail) = handle->prev;
  delete handle;
}

}  // namespace

void SpareHandles::provideFor(const LINEINFODUO& ink, size_t length) {
  for (size_t held = lengthOf(ink); held < length; ++held) nodes_.push_back(std::make_unique<LINEHANDLE>());
}

LINEHANDLE* SpareHandles::take() noexcept {
  // Released first, so that pop_back destroys an empty pointer and not the node. A spare must be
  // left.
  LINEHANDLE* handle = nodes_.back().release();
  nodes_.pop_back();
  return handle;
}

void resizeList(LINEINFODUO& ink, size_t length, SpareHandles& spares) noexcept {
  size_t held = lengthOf(ink);
  for (; held < length; ++held) insertAfter(ink, ink.head, spares.take());
  // From five nodes to two, this removes the three after the head. The head itself goes only when
  // the length is 0.
  for (; held > length; --held) erase(ink, held > 1 ? ink.head->next : ink.head);
  ink.handleCount = static_cast<uint8_t>(length);
}

Points pointsOf(const LINEINFODUO& ink) {
  Points points;
  for (const LINEHANDLE* handle = ink.head; handle; handle = handle->next) points.push_back(handle->point);
  return points;
}

}  // namespace zeb

using namespace zeb;

LINEHANDLE* DUOAddHandle(LINEINFODUO* ink, const HANDLEPOINT* position) {
  if (!ink || !position || !ink->head || !ink->tail || ink->handleCount == DUO_MAX_HANDLES) return nullptr;
  if (position->x <= ink->head->point.x || position->x >= ink->tail->point.x) return nullptr;
  auto* handle = new (std::nothrow) LINEHANDLE{*position};
  if (!handle) return nullptr;

  // The tail's x is greater, so the walk ends before reaching it. A point at an x already taken
  // goes in front of the handle there.
  LINEHANDLE* before = ink->head;
  while (before->next->point.x < position->x) before = before->next;
  insertAfter(*ink, before, handle);
  ++ink->handleCount;
  return handle;
}

int DUODeleteHandle(LINEINFODUO* ink, LINEHANDLE* handle) {
  if (!ink || !handle || !handle->prev || !handle->next) return 0;
  erase(*ink, handle);
  --ink->handleCount;
  return 1;
}
