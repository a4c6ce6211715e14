#pragma once
// Handles that know when they go stale: every scene object and component owns a slot with a
// generation; a Ref to a destroyed one reads as empty instead of dangling.
#include <cstdint>
#include <vector>

namespace gs {

class Tracked {
 public:
  Tracked();
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return gen_; }
  // Inline: every Ref read goes through it, many times a frame.
  static Tracked* lookup(uint32_t slot, uint32_t gen) {
    auto& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.gen == gen ? s.ptr : nullptr;
  }

 private:
  struct Slot {
    Tracked* ptr = nullptr;
    uint32_t gen = 1;
  };
  struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: it means "no object"
    std::vector<uint32_t> freeList;
  };
  static SlotTable& table() {
    static SlotTable t;
    return t;
  }
  uint32_t slot_;
  uint32_t gen_;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) {  // NOLINT: implicit from a pointer, like a pointer
    if (p) {
      slot_ = p->slot();
      gen_ = p->generation();
    }
  }
  T* get() const { return slot_ ? static_cast<T*>(Tracked::lookup(slot_, gen_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { slot_ = gen_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace gs
