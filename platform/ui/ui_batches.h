#pragma once
// Fewer draw calls for the same picture: the UI's batches regrouped by what they overlap.
#include <cstdint>
#include <vector>

#include "platform/ui/ui_draw.h"

namespace gs {

// Regroups the list's batches (in drawing order; widgets[i] names the widget batch i belongs to,
// and one widget's batches never overlap each other) into as few as keep the picture: a batch
// moves up to an earlier one of the same texture when nothing drawn in between overlaps it, so
// every pixel still blends the same triangles in the same order. Empty batches are dropped.
void mergeBatches(UiDrawList& list, const std::vector<uint32_t>& widgets);

}  // namespace gs
