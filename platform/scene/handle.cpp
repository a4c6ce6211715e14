/*
 * Construction takes a table slot and copies its generation; destruction empties the slot and
 * raises the generation, so Refs to the old object miss even after reuse.
 */
#include "platform/scene/handle.h"

namespace gs {

Tracked::Tracked() {
  auto& t = table();
  if (!t.freeList.empty()) {
    slot_ = t.freeList.back();
    t.freeList.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  t.slots[slot_].ptr = this;
  gen_ = t.slots[slot_].gen;
}

Tracked::~Tracked() {
  auto& t = table();
  t.slots[slot_].ptr = nullptr;
  ++t.slots[slot_].gen;
  t.freeList.push_back(slot_);
}

}  // namespace gs
