/*
 * Runs an intersection's lamps from fixed tables in which a row gives the aspect of each group and
 * the kind of delay it lasts. A routine begun at start() walks the rows for ever, setting the
 * lamps first and then sleeping. The seconds are taken from the component's fields as each wait
 * begins, so a changed delay counts from the next phase.
 */
#include "game/traffic/ChowkSignalManager.h"

#include <iterator>

namespace {

using A = ChowkSignalManager::Aspect;
using D = ChowkSignalManager::Delay;
using Phase = ChowkSignalManager::Phase;

// A fourth group, when the three-way cycle runs, is never written; its column is unused.
const Phase kThreeWay[] = {
    {{A::Green, A::Red, A::Red, A::Red}, D::Green}, {{A::Yellow, A::Yellow, A::Red, A::Red}, D::Yellow},
    {{A::Red, A::Green, A::Red, A::Red}, D::Red},   {{A::Red, A::Yellow, A::Yellow, A::Red}, D::Yellow},
    {{A::Red, A::Red, A::Green, A::Red}, D::Green}, {{A::Yellow, A::Red, A::Yellow, A::Red}, D::Yellow},
};
// With the default delays this cycle lasts 15+3+12+3+15+3+12+3 = 66 s, against 51 s for the
// three-way table. The last row hands over from group 3 to group 0, so the wrap has its yellow
// too.
const Phase kFourWay[] = {
    {{A::Green, A::Red, A::Red, A::Red}, D::Green}, {{A::Yellow, A::Yellow, A::Red, A::Red}, D::Yellow},
    {{A::Red, A::Green, A::Red, A::Red}, D::Red},   {{A::Red, A::Yellow, A::Yellow, A::Red}, D::Yellow},
    {{A::Red, A::Red, A::Green, A::Red}, D::Green}, {{A::Red, A::Red, A::Yellow, A::Yellow}, D::Yellow},
    {{A::Red, A::Red, A::Red, A::Green}, D::Red},   {{A::Yellow, A::Red, A::Red, A::Yellow}, D::Yellow},
};

}  // namespace

void ChowkSignalManager::reflect(gs::Reflector<ChowkSignalManager>& r) {
  r.field("signalChowkType", &ChowkSignalManager::signalChowkType)
      .field("greenLightDelay", &ChowkSignalManager::greenLightDelay)
      .field("YellowLightDelay", &ChowkSignalManager::YellowLightDelay)
      .field("RedLightDelay", &ChowkSignalManager::RedLightDelay);
}

int ChowkSignalManager::phaseCount(int chowkType) {
  return chowkType == 3 ? static_cast<int>(std::size(kThreeWay)) : static_cast<int>(std::size(kFourWay));
}

// The index is not checked: it must lie in 0 to phaseCount() - 1 for the same type.
const ChowkSignalManager::Phase& ChowkSignalManager::phase(int chowkType, int index) {
  return chowkType == 3 ? kThreeWay[index] : kFourWay[index];
}

void ChowkSignalManager::start() { startRoutine(StartSignal()); }

gs::Routine ChowkSignalManager::StartSignal() {
  for (;;) {
    // The type is read once a cycle, so a change waits for the next phase 1.
    int type = signalChowkType;
    for (int i = 0; i < phaseCount(type); ++i) {
      const Phase& p = phase(type, i);
      show(p, groupCount(type));
      co_await gs::waitSeconds(seconds(p.lasts));
    }
  }
}

// A lamp's child index is compared with the Aspect value, so a group's children 0, 1 and 2 must be
// its red, yellow and green lamps.
void ChowkSignalManager::show(const Phase& p, int groups) {
  for (int g = 0; g < groups; ++g) {
    gs::SceneObject* group = object().child(g);
    if (!group) continue;
    for (int lamp = 0; lamp < 3; ++lamp)
      if (auto* o = group->child(lamp)) o->setActive(static_cast<int>(p.groups[g]) == lamp);
  }
}

float ChowkSignalManager::seconds(Delay d) const {
  switch (d) {
    case Delay::Green:
      return greenLightDelay;
    case Delay::Yellow:
      return YellowLightDelay;
    case Delay::Red:
      return RedLightDelay;
  }
  return 0;
}

GS_REGISTER(ChowkSignalManager)
