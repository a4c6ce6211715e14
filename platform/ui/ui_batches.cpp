#include "platform/ui/ui_batches.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/ui_rect.h"

namespace gs {
namespace {

struct Piece {
  UiRect box;     // window pixels, grown by one so that touching counts as overlapping
  int key = 0;    // which texture, in order of first use
  int layer = 0;  // the pieces of one layer and key are drawn by one call
};

UiRect boundsOf(const UiDrawList& list, const UiBatch& b) {
  UiRect r{Vec2(1e30f), Vec2(-1e30f)};
  for (uint32_t i = b.first; i < b.first + b.count; ++i) {
    r.min = glm::min(r.min, list.vertices[i].position);
    r.max = glm::max(r.max, list.vertices[i].position);
  }
  return {r.min - Vec2(1), r.max + Vec2(1)};
}

bool overlap(const UiRect& a, const UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

void mergeBatches(UiDrawList& list, const std::vector<uint32_t>& widgets) {
  const size_t vertexCount = list.vertices.size();
  std::vector<UiBatch> batches;
  std::vector<uint32_t> owner;
  for (size_t i = 0; i < list.batches.size(); ++i) {
    const UiBatch& b = list.batches[i];
    if (b.count == 0 || b.first + b.count > vertexCount) continue;
    batches.push_back(b);
    owner.push_back(i < widgets.size() ? widgets[i] : uint32_t(i));
  }
  // A piece lies on the layer of the highest earlier piece it overlaps, one higher when that one
  // has another texture: so whatever it must be drawn after is on a lower layer, or on its own
  // layer with its own texture and earlier in the list.
  std::vector<std::pair<int, int>> keys;  // texture, render target
  std::vector<Piece> pieces(batches.size());
  for (size_t i = 0; i < batches.size(); ++i) {
    Piece& p = pieces[i];
    p.box = boundsOf(list, batches[i]);
    std::pair<int, int> key{batches[i].texture, batches[i].renderTarget};
    auto k = std::find(keys.begin(), keys.end(), key);
    p.key = int(k - keys.begin());
    if (k == keys.end()) keys.push_back(key);
    for (size_t q = 0; q < i; ++q)
      if (owner[q] != owner[i] && overlap(pieces[q].box, p.box))
        p.layer = std::max(p.layer, pieces[q].layer + (pieces[q].key != p.key));
  }
  std::vector<uint32_t> order(batches.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::pair(pieces[a].layer, pieces[a].key) < std::pair(pieces[b].layer, pieces[b].key);
  });
  std::vector<UiVertex> vertices;
  vertices.reserve(vertexCount);
  std::vector<UiBatch> merged;
  for (size_t n = 0; n < order.size(); ++n) {
    const uint32_t i = order[n];
    const UiBatch& b = batches[i];
    bool joins =
        n > 0 && pieces[order[n - 1]].layer == pieces[i].layer && pieces[order[n - 1]].key == pieces[i].key;
    if (!joins) {
      merged.push_back(b);
      merged.back().first = uint32_t(vertices.size());
      merged.back().count = 0;
    }
    vertices.insert(vertices.end(), list.vertices.begin() + b.first,
                    list.vertices.begin() + b.first + b.count);
    merged.back().count += b.count;
  }
  list.vertices.swap(vertices);
  list.batches.swap(merged);
}

}  // namespace gs
