// Checks of content/town.json: the road graph, signals, what stands beside the roads, and bays
// that every bus can use.
#include <algorithm>
#include <cmath>
#include <set>

#include "game/content/ContentValidator.h"
#include "game/content/Geometry2D.h"
#include "game/content/RoadGraph.h"
#include "game/content/ValidationHelpers.h"

namespace {

// Carries the town and the problem list by reference, so both must outlive it. The checks report
// through add() and carry on, which lets one run list many problems; where a lookup fails, just
// the tests that need its result are skipped.
struct TownCheck {
  const TownData& town;
  const BusesData& buses;
  ValidationProblems& out;
  // Built from town, so it must stay declared after it: members are initialised in declaration
  // order.
  RoadGraph graph{town};

  void add(const std::string& place, const std::string& text) { out.add(town.file, place, text); }

  // insert() fails when the id is already in the set, so the first holder passes and later ones
  // are named: ids a, b, a give one problem, at index 2.
  template <typename T>
  void uniqueIds(const std::vector<T>& items, const char* list) {
    std::set<std::string> seen;
    for (size_t i = 0; i < items.size(); ++i)
      if (!seen.insert(items[i].id).second)
        add(indexedPlace(list, i) + ".id", "duplicate id '" + items[i].id + "'");
  }

  const Road* roadOf(const std::string& id, const std::string& place) {
    const Road* r = town.road(id);
    if (!r) add(place + ".road", "unknown road '" + id + "'");
    return r;
  }

  void roads() {
    for (size_t i = 0; i < town.roads.size(); ++i) {
      const Road& r = town.roads[i];
      std::string place = indexedPlace("roads", i);
      if (r.lanes < 2) add(place + ".lanes", "a road needs at least 2 lanes, has " + std::to_string(r.lanes));
      if (r.laneWidth < 2.5f || r.laneWidth > 5.0f)
        add(place + ".laneWidth", "lane width " + metresText(r.laneWidth) + " m is outside 2.5..5");
      // The road runs from its first point at 'from' to its last at 'to'. intersections() relies
      // on this order when it works out which way a road enters a node.
      const std::pair<const std::string*, const gs::Vec2*> ends[] = {{&r.from, &r.points.front()},
                                                                     {&r.to, &r.points.back()}};
      for (auto [id, p] : ends) {
        const RoadNode* n = town.node(*id);
        if (!n)
          add(place, "unknown node '" + *id + "'");
        else if (glm::distance(n->pos, *p) > 1.0f)
          add(place + ".points", "end point is not at node '" + *id + "'");
      }
    }
  }

  void intersections() {
    std::set<std::string> signalled;
    for (size_t i = 0; i < town.intersections.size(); ++i) {
      const Intersection& in = town.intersections[i];
      std::string place = indexedPlace("intersections", i);
      // Recorded before the checks below, so an intersection with faulty data is not also reported
      // as missing by the last loop.
      signalled.insert(in.node);
      int node = graph.nodeIndex(in.node);
      if (node < 0) {
        add(place + ".node", "unknown node '" + in.node + "'");
        continue;
      }
      int n = static_cast<int>(in.approaches.size());
      if (n != 3 && n != 4)
        add(place + ".approaches", "has " + std::to_string(n) + " approaches; signals serve 3 or 4");
      if (in.signalChowkType != n)
        add(place + ".signalChowkType", "is " + std::to_string(in.signalChowkType) +
                                            " but the intersection has " + std::to_string(n) + " approaches");
      // The listed approaches, signalChowkType and the roads that meet here must all agree. A
      // crossing of 4 roads given 3 approaches and type 3 passes the tests above but fails here.
      if (graph.degree(node) != n)
        add(place + ".approaches", "node '" + in.node + "' joins " + std::to_string(graph.degree(node)) +
                                       " roads but has " + std::to_string(n) + " approaches");
      if (in.greenLightDelay <= 0 || in.YellowLightDelay <= 0 || in.RedLightDelay <= 0)
        add(place, "signal phases must last longer than 0 s");
      // The graph's index is used directly in town.nodes, here and in the loop over nodes below,
      // so the graph must number nodes in the town's order.
      const gs::Vec2 centre = town.nodes[node].pos;
      for (size_t a = 0; a < in.approaches.size(); ++a) {
        const Approach& ap = in.approaches[a];
        std::string ap_place = place + ".approaches[" + std::to_string(a) + "]";
        const Road* r = roadOf(ap.road, ap_place);
        if (r && r->from != in.node && r->to != in.node)
          add(ap_place + ".road", "road '" + ap.road + "' does not meet node '" + in.node + "'");
        if (r) {
          const auto& pts = r->points;
          bool inbound = r->to == in.node;
          // Both cases take the segment that touches the node and head towards it. With points A,
          // B, C the road enters its 'to' node along B to C and its 'from' node along B to A, so
          // bends further away do not matter.
          float roadIn = inbound ? headingOf(pts[pts.size() - 2], pts.back()) : headingOf(pts[1], pts[0]);
          if (headingDelta(roadIn, ap.heading) > 30.0f)
            add(ap_place + ".heading", "does not point along road '" + ap.road + "' into the intersection");
        }
        // Ground positions are 2D, with world z in the second component, so the lamp's height y is
        // left out of the distance.
        if (glm::distance(gs::Vec2(ap.lamp.x, ap.lamp.z), centre) > 40.0f)
          add(ap_place + ".lamp", "signal lamp is more than 40 m from the intersection");
      }
    }
    // The reverse check, from nodes to intersections: 3 or more roads need signals, while a node
    // that joins 2 passes without.
    for (int n = 0; n < graph.nodeCount(); ++n)
      if (graph.degree(n) >= 3 && !signalled.count(town.nodes[n].id))
        add(indexedPlace("nodes", n), "node '" + town.nodes[n].id + "' joins " +
                                          std::to_string(graph.degree(n)) +
                                          " roads but has no signalled intersection");
  }

  // Clearance from a rectangle to the paved strip of every road; names the first road it touches.
  const Road* roadTouching(const Rect2& rect) {
    // The limit is measured from the centreline: a road 8 m wide with 2 m of pavement keeps
    // buildings 4 + 2 = 6 m away, and a distance of exactly 6 m passes.
    for (const Road& r : town.roads)
      if (rectPolylineDistance(rect, r.points) < r.width() * 0.5f + r.pavementWidth) return &r;
    return nullptr;
  }

  // roadwayAt() covers the lanes without the pavement, so trees and furniture may stand on a
  // pavement, where a building may not.
  void obstacles() {
    for (size_t i = 0; i < town.trees.size(); ++i)
      if (const Road* r = roadwayAt(town, town.trees[i].pos))
        add(indexedPlace("trees", i), "tree stands on road '" + r->id + "'");
    for (size_t i = 0; i < town.furniture.size(); ++i)
      if (const Road* r = roadwayAt(town, town.furniture[i].pos))
        add(indexedPlace("furniture", i), town.furniture[i].kind + " stands on road '" + r->id + "'");
  }

  void buildings() {
    std::vector<Rect2> rects;
    for (auto& b : town.buildings) rects.push_back(rectCorners(b.pos, b.size, b.heading));
    for (size_t i = 0; i < town.buildings.size(); ++i) {
      const Building& b = town.buildings[i];
      std::string place = indexedPlace("buildings", i);
      if (b.size.x <= 0 || b.size.y <= 0 || b.height <= 0) add(place, "size and height must be positive");
      if (const Road* r = roadTouching(rects[i]))
        add(place, "building '" + b.id + "' (" + b.kind + ") overlaps road '" + r->id + "'");
      // Starting at i + 1 tests a pair once and never a building against itself; the problem is
      // filed under the earlier one.
      for (size_t j = i + 1; j < town.buildings.size(); ++j) {
        const Building& o = town.buildings[j];
        // Half of both diagonals added up is the furthest apart that overlapping rectangles'
        // centres can be, which spares distant pairs the exact test. Two buildings of 6 by 8 m
        // have diagonals of 10 m, so centres 12 m apart are skipped.
        float reach = (glm::length(b.size) + glm::length(o.size)) * 0.5f;
        if (glm::distance(b.pos, o.pos) < reach && rectsOverlap(rects[i], rects[j]))
          add(place, "building '" + b.id + "' overlaps building '" + o.id + "'");
      }
    }
  }

  void water() {
    for (size_t i = 0; i < town.water.size(); ++i) {
      const WaterBody& w = town.water[i];
      std::string place = indexedPlace("water", i);
      if (w.volumes.empty()) add(place + ".volumes", "water body '" + w.id + "' has no water volumes");
      if (w.kind != "river" && w.kind != "lake")
        add(place + ".kind", "expected \"river\" or \"lake\", got \"" + w.kind + "\"");
      // A lake, or an unknown kind already reported above, is not tested against the roads.
      if (w.kind != "river") continue;
      for (const Road& r : town.roads) {
        bool crosses = false;
        // Writing a + 1 < size() rather than a < size() - 1 keeps an empty list from wrapping
        // round to a huge unsigned count; !crosses ends both loops at the first hit.
        for (size_t a = 0; a + 1 < r.points.size() && !crosses; ++a)
          for (size_t b = 0; b + 1 < w.points.size() && !crosses; ++b)
            crosses = segmentsCross(r.points[a], r.points[a + 1], w.points[b], w.points[b + 1]);
        // One bridge entry that names both ids covers the pair, however often the road and river
        // cross.
        bool bridged = std::any_of(town.bridges.begin(), town.bridges.end(),
                                   [&](const Bridge& br) { return br.road == r.id && br.water == w.id; });
        if (crosses && !bridged) add(place, "road '" + r.id + "' crosses '" + w.id + "' without a bridge");
      }
    }
    for (size_t i = 0; i < town.bridges.size(); ++i) {
      const Bridge& b = town.bridges[i];
      std::string place = indexedPlace("bridges", i);
      const Road* r = roadOf(b.road, place);
      if (r && std::max(nearestOnPolyline(b.from, r->points).distance,
                        nearestOnPolyline(b.to, r->points).distance) > r->width() * 0.5f)
        add(place, "bridge '" + b.id + "' does not lie on road '" + b.road + "'");
    }
  }

  // maxOff is counted from the road's edge, not its centreline: with a 7 m road and 8 m allowed, p
  // may be 3.5 + 8 = 11.5 m from the centreline. With 0, p must be on the road itself.
  void beside(const std::string& place, const std::string& roadId, const gs::Vec2& p, float maxOff,
              const char* what) {
    const Road* r = roadOf(roadId, place);
    if (!r) return;
    float d = nearestOnPolyline(p, r->points).distance;
    if (d > r->width() * 0.5f + maxOff)
      add(place, std::string(what) + " is " + metresText(d) + " m from road '" + roadId + "'");
  }

  void missionPlaces() {
    for (size_t i = 0; i < town.fuelStations.size(); ++i) {
      const FuelStation& f = town.fuelStations[i];
      beside(indexedPlace("fuelStations", i) + ".pump", f.road, {f.pump.pos.x, f.pump.pos.z}, 8.0f,
             "the pump volume");
    }
    for (size_t i = 0; i < town.checkposts.size(); ++i) {
      const Checkpost& c = town.checkposts[i];
      std::string place = indexedPlace("checkposts", i);
      beside(place + ".volume", c.road, {c.volume.pos.x, c.volume.pos.z}, 0.0f, "the checkpost volume");
      if (c.barrierLength <= 0) add(place + ".barrier.length", "must be positive");
      // A misspelt role counts as neither, so it can lead to a second problem below about the
      // missing soldier.
      int salute = 0, armed = 0;
      for (size_t s = 0; s < c.soldiers.size(); ++s) {
        const Soldier& so = c.soldiers[s];
        std::string sp = place + ".soldiers[" + std::to_string(s) + "]";
        if (so.role == "salute") {
          ++salute;
          if (so.volumeSize.x <= 0 || so.volumeSize.y <= 0 || so.volumeSize.z <= 0)
            add(sp + ".volume", "a saluting soldier needs a volume");
        } else if (so.role == "armed") {
          ++armed;
          if (const Road* r = roadwayAt(town, {so.pos.x, so.pos.z}))
            add(sp + ".pos", "armed soldier stands on road '" + r->id + "', where any bus would hit him");
        } else {
          add(sp + ".role", "expected \"salute\" or \"armed\", got \"" + so.role + "\"");
        }
      }
      if (salute == 0 || armed == 0)
        add(place + ".soldiers", "a checkpost needs a saluting and an armed soldier");
    }
    for (size_t i = 0; i < town.rainZones.size(); ++i) {
      const gs::Vec3& s = town.rainZones[i].volume.size;
      if (s.x <= 0 || s.y <= 0 || s.z <= 0)
        add(indexedPlace("rainZones", i) + ".volume.size", "must be positive");
    }
    for (size_t i = 0; i < town.pavements.size(); ++i)
      if (town.pavements[i].polygon.size() < 3)
        add(indexedPlace("pavements", i) + ".polygon", "needs at least 3 points");
  }

  void trafficRoutes() {
    for (size_t i = 0; i < town.trafficRoutes.size(); ++i) {
      const TrafficRoute& t = town.trafficRoutes[i];
      std::string place = indexedPlace("trafficRoutes", i);
      if (t.nodes.size() < 3) add(place + ".nodes", "a closed route needs at least 3 nodes");
      // The size test keeps short routes out of the loop. With 2 nodes the way back would use the
      // same road and pass as joined.
      for (size_t k = 0; k < t.nodes.size() && t.nodes.size() >= 3; ++k) {
        const std::string& a = t.nodes[k];
        // The remainder closes the loop: of 4 nodes, k = 3 is paired with (3 + 1) % 4 = 0.
        const std::string& b = t.nodes[(k + 1) % t.nodes.size()];
        bool joined = std::any_of(town.roads.begin(), town.roads.end(), [&](const Road& r) {
          return (r.from == a && r.to == b) || (r.from == b && r.to == a);
        });
        if (!joined)
          add(place + ".nodes[" + std::to_string(k) + "]", "no road joins '" + a + "' to '" + b + "'");
      }
    }
  }
};

}  // namespace

void validateTown(const TownData& town, const BusesData& buses, ValidationProblems& out) {
  TownCheck c{town, buses, out};
  c.uniqueIds(town.nodes, "nodes");
  c.uniqueIds(town.roads, "roads");
  c.uniqueIds(town.buildings, "buildings");
  c.uniqueIds(town.busStops, "busStops");
  c.roads();
  c.intersections();
  c.buildings();
  c.obstacles();
  c.water();
  c.missionPlaces();
  c.trafficRoutes();
  validateBusStops(town, buses, out);
  // trafficRoutes() above compared the routes' nodes with the roads; this call checks their speed,
  // their waypoints' lanes and where routes meet.
  validateTrafficRoutes(town, out);
  validateParkedCars(town, out);
}
