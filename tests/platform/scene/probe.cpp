/*
 * Registers Probe as a component type and lists its fields and both handlers under the names that
 * scene data uses; ticks and lastArg stay unlisted, since only the handlers write them.
 */
#include "tests/platform/scene/probe.h"

namespace gs::test {

GS_REGISTER(Probe)

void Probe::reflect(Reflector<Probe>& r) {
  r.field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("flag", &Probe::flag)
      .field("label", &Probe::label)
      .field("offset", &Probe::offset)
      .field("target", &Probe::target)
      .field("peer", &Probe::peer)
      .field("levels", &Probe::levels)
      .field("stops", &Probe::stops)
      .field("onClick", &Probe::onClick)
      .handler("Tick", &Probe::Tick)
      .handler("Take", &Probe::Take);
}

}  // namespace gs::test
