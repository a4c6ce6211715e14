#include "platform/scene/handle.h"

namespace gs {
namespace {
struct Slot {
  Tracked* ptr = nullptr;
  uint32_t gen = 1;
};
struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used: it means "no object"
  std::vector<uint32_t> freeList;
};
SlotTable& table() {
  static SlotTable t;
  return t;
}
}  // namespace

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

Tracked* Tracked::lookup(uint32_t slot, uint32_t gen) {
  auto& t = table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.gen == gen ? s.ptr : nullptr;
}

}  // namespace gs
