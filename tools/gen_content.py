#!/usr/bin/env python3
"""Generates content/town.json, content/levels.json and content/buses.json.

The town is laid out from a small street plan (columns and rows of a grid, two bowed perimeter
roads, a river with three bridges); everything else (lamps, bays, buildings, trees, levels) is
derived from it, so moving a road moves what stands beside it. Deterministic: same script, same
files. Units: metres, y up; heading h in degrees means forward = (sin h, 0, cos h), and the
right-hand side of heading h is heading h + 90. Traffic keeps to the right.

Run: python3 tools/gen_content.py [--own-traffic] [content-dir]

--own-traffic gives every level its own two traffic loops along the streets its bus drives (its
way round and the other way, each closed by the shortest way back) and puts the level's route cars
on them instead of the town's loops. It is not the checked-in content yet: the bus's left turns
across the dense oncoming stream jam, and the level proof runs out of fuel on the longest levels
(docs/traffic.md). Measure it with tools/traffic-view --content DIR and tools/prove-levels --content DIR.
"""
import heapq
import json
import math
import os
import random
import re
import sys

import generated

RNG = random.Random(20261223)

COLS = {"A": -640.0, "B": -320.0, "C": 0.0, "D": 320.0, "E": 640.0}
ROWS = {"0": -520.0, "1": -220.0, "2": 60.0, "3": 380.0, "4": 620.0}
RIVER_HALF_WIDTH = 18.0
LANE_WIDTH = 3.5
MAIN_LANE_WIDTH = 3.75
PAVEMENT = 3.0
KERB = 0.15


def r2(v):
    return round(v, 2)


def pt(p):
    return [r2(p[0]), r2(p[1])]


def river_z(x):
    return 205.0 + 55.0 * math.sin(x / 230.0 + 0.6)


def heading_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) % 360.0


def dir_of(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right_of(h):
    return dir_of(h + 90.0)


def add(a, b, s=1.0):
    return (a[0] + b[0] * s, a[1] + b[1] * s)


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


# ---------------------------------------------------------------- street plan


def node_id(c, r):
    return c + r


NODES = {node_id(c, r): (x, z) for c, x in COLS.items() for r, z in ROWS.items()}
MAIN_LOOP = set()


def bowed(a, b, bulge, steps=16):
    """Points of a gentle arc from a to b bulging `bulge` metres to the left of a->b."""
    h = heading_of(a, b)
    left = dir_of(h - 90.0)
    pts = []
    for i in range(steps + 1):
        t = i / steps
        off = bulge * math.sin(math.pi * t)
        pts.append(add((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), left, off))
    return pts


def make_roads():
    roads = []
    names = {"0": "Perimeter Road South", "1": "Depot Street", "2": "River Road South",
             "3": "River Road North", "4": "Perimeter Road North"}
    cols = list(COLS)
    for r, name in names.items():
        for i in range(len(cols) - 1):
            a, b = node_id(cols[i], r), node_id(cols[i + 1], r)
            pa, pb = NODES[a], NODES[b]
            pts = [pa, pb]
            main = r in ("0", "4")
            if r == "0":
                pts = bowed(pa, pb, -45.0 if i in (1, 2) else -25.0)
            elif r == "4":
                pts = bowed(pa, pb, 40.0 if i in (1, 2) else 20.0)
            roads.append(road(f"{name.split()[0].lower()}-{r}{i}", name, a, b, pts, main))
    col_names = {"A": "West Avenue", "B": "Barracks Lane", "C": "Garrison Avenue",
                 "D": "Hangar Lane", "E": "East Avenue"}
    rows = list(ROWS)
    for c, name in col_names.items():
        for j in range(len(rows) - 1):
            if c in ("B", "D") and rows[j] == "2":
                continue  # these lanes stop at the river
            a, b = node_id(c, rows[j]), node_id(c, rows[j + 1])
            pts = [NODES[a], NODES[b]]
            if c == "C" and rows[j] == "0":
                # a lazy S-bend past the depot so the avenue is not ruler-straight
                pa, pb = NODES[a], NODES[b]
                pts = [(pa[0] + 22.0 * math.sin(2 * math.pi * t), pa[1] + (pb[1] - pa[1]) * t)
                       for t in [k / 20 for k in range(21)]]
            main = c in ("A", "E") or c == "C"
            roads.append(road(f"{name.split()[0].lower()}-{c}{j}", name, a, b, pts, main))
    return roads


def road(rid, name, a, b, pts, main):
    lw = MAIN_LANE_WIDTH if main else LANE_WIDTH
    return {"id": rid, "name": name, "from": a, "to": b, "lanes": 2, "laneWidth": lw,
            "pavementWidth": PAVEMENT, "kerbHeight": KERB,
            "markings": {"centre": "solid" if main else "dashed", "edges": True},
            "points": [pt(p) for p in pts]}


ROADS = make_roads()
ROAD = {r["id"]: r for r in ROADS}
USED_NODES = sorted({r["from"] for r in ROADS} | {r["to"] for r in ROADS})


def half_width(rd):
    return rd["lanes"] * rd["laneWidth"] / 2.0


def polyline_len(pts):
    return sum(dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1))


def point_at(pts, s):
    """Position and heading at arc length s along the polyline."""
    for i in range(len(pts) - 1):
        seg = dist(pts[i], pts[i + 1])
        if s <= seg or i == len(pts) - 2:
            t = min(max(s / seg, 0.0), 1.0)
            p = (pts[i][0] + (pts[i + 1][0] - pts[i][0]) * t, pts[i][1] + (pts[i + 1][1] - pts[i][1]) * t)
            return p, heading_of(pts[i], pts[i + 1])
        s -= seg
    return pts[-1], heading_of(pts[-2], pts[-1])


def seg_dist(p, a, b):
    ab = (b[0] - a[0], b[1] - a[1])
    l2 = ab[0] ** 2 + ab[1] ** 2
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / l2))
    return dist(p, (a[0] + ab[0] * t, a[1] + ab[1] * t))


def road_clearance(p):
    """Distance from p to the nearest road edge of pavement (negative inside a road's paved strip)."""
    best = 1e9
    for rd in ROADS:
        pts = rd["points"]
        d = min(seg_dist(p, pts[i], pts[i + 1]) for i in range(len(pts) - 1))
        best = min(best, d - half_width(rd) - rd["pavementWidth"])
    return best


# ---------------------------------------------------------------- intersections


def degree(n):
    return sum(1 for r in ROADS if n in (r["from"], r["to"]))


def approaches_of(n):
    out = []
    for rd in ROADS:
        if n == rd["to"]:
            pts = rd["points"]
        elif n == rd["from"]:
            pts = list(reversed(rd["points"]))
        else:
            continue
        hin = heading_of(pts[-2], pts[-1])  # direction of travel into the node
        out.append((rd, hin))
    # green order: clockwise round the junction, starting from the approach heading north-most
    out.sort(key=lambda a: a[1])
    return out


def make_intersections():
    result = []
    for n in USED_NODES:
        if degree(n) < 3:
            continue
        node = NODES[n]
        aps = []
        for rd, hin in approaches_of(n):
            back = dir_of(hin + 180.0)
            right = right_of(hin)
            setback = 7.5 + PAVEMENT + 2.0
            stop = add(add(node, back, setback), right, rd["laneWidth"] / 2.0)
            lamp = add(add(node, back, setback + 1.0), right, half_width(rd) + PAVEMENT * 0.5)
            aps.append({"road": rd["id"], "heading": r2(hin), "stopLine": pt(stop),
                        "lamp": [r2(lamp[0]), 4.2, r2(lamp[1])]})
        green = RNG.choice([12.0, 14.0, 16.0, 18.0])
        result.append({"node": n, "signalChowkType": len(aps), "greenLightDelay": green,
                       "YellowLightDelay": 3.0, "RedLightDelay": RNG.choice([10.0, 12.0, 14.0]),
                       "approaches": aps})
    return result


# ---------------------------------------------------------------- water and bridges


def make_water():
    xs = [x for x in range(-820, 821, 40)]
    centre = [(float(x), river_z(x)) for x in xs]
    volumes = []
    for i in range(len(centre) - 1):
        a, b = centre[i], centre[i + 1]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        volumes.append({"pos": [r2(mid[0]), -2.0, r2(mid[1])],
                        "size": [RIVER_HALF_WIDTH * 2 + 4, 3.0, r2(dist(a, b) + 2.0)],
                        "heading": r2(heading_of(a, b))})
    river = {"id": "river", "kind": "river", "name": "Tawi Stream", "width": RIVER_HALF_WIDTH * 2,
             "surfaceY": -0.8, "bedY": -3.5, "points": [pt(p) for p in centre], "volumes": volumes}
    # a reservoir right beside Hangar Lane: water near the road
    lc, rx, rz = (440.0, -80.0), 95.0, 70.0
    ring = [(lc[0] + rx * math.cos(t * math.pi / 12), lc[1] + rz * math.sin(t * math.pi / 12)) for t in range(24)]
    lake_vols = []
    for k in range(-2, 3):
        zc = lc[1] + k * rz * 0.36
        half = rx * math.sqrt(max(0.0, 1 - (k * 0.36) ** 2))
        lake_vols.append({"pos": [r2(lc[0]), -2.0, r2(zc)], "size": [r2(half * 2), 3.0, r2(rz * 0.36)],
                          "heading": 90.0})
    lake = {"id": "reservoir", "kind": "lake", "name": "Depot Reservoir", "width": 0.0, "surfaceY": -0.8,
            "bedY": -3.0, "points": [pt(p) for p in ring], "volumes": lake_vols}
    return [river, lake]


def make_bridges():
    bridges = []
    for rd in ROADS:
        pts = rd["points"]
        a, b = pts[0], pts[-1]
        if abs(a[0] - b[0]) > 1.0:
            continue  # only the avenues run north-south across the river
        x = a[0]
        zr = river_z(x)
        if not (min(a[1], b[1]) < zr < max(a[1], b[1])):
            continue
        span = RIVER_HALF_WIDTH + 8.0
        bridges.append({"id": f"bridge-{rd['id']}", "road": rd["id"], "water": "river",
                        "from": pt((x, zr - span)), "to": pt((x, zr + span)),
                        "width": r2(2 * half_width(rd) + 2 * 1.5), "deckY": 0.0, "railHeight": 1.1})
    return bridges


# ---------------------------------------------------------------- placements along roads

# (road id, distance along the road from its "from" node, travel direction +1 from->to / -1 back)
STOP_PLAN = [
    ("depot-11", 150, 1), ("depot-12", 170, -1), ("perimeter-01", 160, 1), ("perimeter-02", 140, -1),
    ("garrison-C1", 150, 1), ("west-A1", 140, -1), ("east-E1", 150, 1), ("river-22", 170, 1),
    ("river-21", 150, -1), ("river-31", 160, 1), ("river-33", 150, -1), ("perimeter-41", 160, -1),
    ("perimeter-42", 170, 1), ("barracks-B3", 120, 1), ("hangar-D3", 120, -1), ("garrison-C3", 110, 1),
    ("depot-13", 150, 1), ("west-A3", 120, 1),
]
STOP_NAMES = ["Depot Gate", "Quartermaster", "South Ranges", "Motor Pool", "Signals School",
              "West Married Quarters", "East Ranges", "Riverside Market", "Old Mill", "Bridgehead",
              "Ferry Steps", "Parade Ground North", "Officers' Mess", "Barracks Square", "Hangar Row",
              "Headquarters", "Reservoir", "West Lines"]
FUEL_PLAN = [("depot-10", 150, 1), ("river-32", 160, -1), ("perimeter-03", 150, 1), ("west-A0", 150, 1)]
CHECKPOST_PLAN = [("garrison-C2", 0.78), ("west-A2", 0.78), ("east-E2", 0.78), ("river-32", 0.35),
                  ("depot-10", 0.62), ("garrison-C3", 0.72)]


def along(rid, s, direction):
    rd = ROAD[rid]
    pts = rd["points"] if direction > 0 else list(reversed(rd["points"]))
    p, h = point_at(pts, s)
    return rd, p, h


# How far from the bay centre a bus may stand and still start the parking bar: along, across
# (metres) and turned (degrees). Every bus, every bay.
BAY_SLACK = (1.0, 0.4, 5.0)


def _boxes_overlap(a, b):
    """Separating-axis test of two rectangles given as (centre, half sizes (across, along), heading)."""
    def axes(r):
        f = dir_of(r[2])
        return [right_of(r[2]), f]

    def corners(r):
        c, (hx, hz), hd = r
        rt, f = right_of(hd), dir_of(hd)
        return [add(add(c, rt, sx * hx), f, sz * hz) for sx in (-1, 1) for sz in (-1, 1)]
    ca, cb = corners(a), corners(b)
    for ax in axes(a) + axes(b):
        pa = [q[0] * ax[0] + q[1] * ax[1] for q in ca]
        pb = [q[0] * ax[0] + q[1] * ax[1] for q in cb]
        if max(pa) <= min(pb) or max(pb) <= min(pa):
            return False
    return True


def _sensors(length, width, corner):
    """The four sensors in the bay's own frame (bay centre at the origin, heading 0)."""
    out = []
    for sf, sr in ((1, -1), (1, 1), (-1, 1), (-1, -1)):
        c = (sr * (width / 2.0 - corner[1] / 2.0), sf * (length / 2.0 - corner[0] / 2.0))
        out.append((c, (corner[1] / 2.0, corner[0] / 2.0), 0.0))
    return out


def bay_is_fair(length, width, corner, buses):
    """True when every bus touches all four sensors at every pose within BAY_SLACK."""
    da, dc, dh = BAY_SLACK
    sensors = _sensors(length, width, corner)
    for b in buses:
        for a in (-da, 0, da):
            for c in (-dc, 0, dc):
                for hd in (-dh, 0, dh):
                    bus = ((c, a), (b["width"] / 2.0, b["length"] / 2.0), hd)
                    if not all(_boxes_overlap(bus, s) for s in sensors):
                        return False
    return True


def fair_corner(length, width, buses):
    """The smallest sensors (along, across) that make the bay fair, in 5 cm steps."""
    min_len = min(b["length"] for b in buses)
    min_w = min(b["width"] for b in buses)
    along = (length - min_len) / 2.0 + BAY_SLACK[0]
    across = min(width / 2.0, (width - min_w) / 2.0 + BAY_SLACK[1])
    while not bay_is_fair(length, width, (along, across), buses):
        along = min(length / 2.0, along + 0.05)
        across = min(width / 2.0, across + 0.05)
        if along >= length / 2.0 and across >= width / 2.0:
            raise SystemExit(f"no sensors make a {length} x {width} m bay fair for every bus")
    return r2(along), r2(across)


def bay_for(rd, p, h, length, width, buses, idx):
    right = right_of(h)
    fwd = dir_of(h)
    offset = half_width(rd) + width / 2.0 + 0.3
    c = add(p, right, offset)
    corner = fair_corner(length, width, buses)
    corners = []
    # park1..park4: front-left, front-right, rear-right, rear-left (left/right seen facing the heading);
    # 2 cm inside the paint, so rounding the file's numbers keeps them inside the bay
    for sf, sr in ((1, -1), (1, 1), (-1, 1), (-1, -1)):
        q = add(add(c, fwd, sf * (length / 2.0 - corner[0] / 2.0 - 0.02)), right,
                sr * (width / 2.0 - corner[1] / 2.0 - 0.02))
        corners.append(pt(q))
    lead = 18.0
    app_w = width + rd["laneWidth"] + 1.0
    app_c = add(add(c, fwd, -lead / 2.0), right, -(rd["laneWidth"] + 1.0) / 2.0)
    wait = add(c, right, width / 2.0 + 2.2)
    return c, {"length": r2(length), "width": r2(width), "cornerSize": [corner[1], corner[0]],
               "corners": corners,
               "approach": {"pos": [r2(app_c[0]), 2.0, r2(app_c[1])],
                            "size": [r2(app_w), 4.0, r2(length + lead)]}}, wait


def make_stops(buses):
    min_bus = (min(b["length"] for b in buses), min(b["width"] for b in buses))
    stops = []
    for i, (rid, s, d) in enumerate(STOP_PLAN):
        rd, p, h = along(rid, s, d)
        # bays get tighter down the list: the later levels pick from the end
        tight = i / (len(STOP_PLAN) - 1)
        length = r2(17.0 - 3.6 * tight)
        width = r2(4.2 - 0.7 * tight)
        c, bay, wait = bay_for(rd, p, h, length, width, buses, i)
        groups = [min(b["seatCount"], 3 + (i + k) % 4 + k) for k, b in enumerate(buses)]
        stops.append({"id": f"stop{i + 1:02d}", "name": STOP_NAMES[i], "road": rid, "pos": pt(c),
                      "heading": r2(h), "bay": bay, "waitingSpot": pt(wait), "shelter": True,
                      "passengerGroups": groups})
    return stops


def make_fuel():
    out = []
    for i, (rid, s, d) in enumerate(FUEL_PLAN):
        rd, p, h = along(rid, s, d)
        right = right_of(h)
        c = add(p, right, half_width(rd) + 3.0)
        shop = add(c, right, 14.0)
        out.append({"id": f"fuel{i + 1}", "road": rid, "heading": r2(h),
                    "pump": {"pos": [r2(c[0]), 1.5, r2(c[1])], "size": [5.0, 3.0, 12.0]},
                    "canopy": {"pos": pt(c), "size": [8.0, 18.0], "height": 5.0},
                    "shop": {"pos": pt(shop), "size": [10.0, 8.0], "height": 4.0}})
    return out


def make_checkposts():
    out = []
    for i, (rid, frac) in enumerate(CHECKPOST_PLAN):
        rd = ROAD[rid]
        pts = rd["points"]
        p, h = point_at(pts, polyline_len(pts) * frac)
        hw = half_width(rd)
        right = right_of(h)
        booth = add(p, right, hw + PAVEMENT + 3.0)
        salute = add(add(p, right, hw + 1.2), dir_of(h), -3.0)
        armed = add(add(p, right, -(hw + 1.5)), dir_of(h), 4.0)
        out.append({"id": f"checkpost{i + 1}", "road": rid, "heading": r2(h),
                    "volume": {"pos": [r2(p[0]), 2.0, r2(p[1])], "size": [r2(2 * hw + 2), 4.0, 30.0]},
                    "barrier": {"pos": [r2(p[0] + right[0] * -hw), 1.0, r2(p[1] + right[1] * -hw)],
                                "heading": r2(h + 90.0), "length": r2(2 * hw)},
                    "booth": {"pos": pt(booth), "size": [3.0, 3.0], "height": 3.0},
                    "sandbags": [pt(add(booth, dir_of(h), 3.0)), pt(add(booth, dir_of(h), -3.0))],
                    "soldiers": [
                        {"role": "salute", "pos": [r2(salute[0]), 0.15, r2(salute[1])], "heading": r2(h - 90.0),
                         "volume": {"size": [r2(hw + 2.5), 3.0, 5.0]}},
                        {"role": "armed", "pos": [r2(armed[0]), 0.15, r2(armed[1])], "heading": r2(h + 90.0)}]})
    return out


def make_rain():
    zones = [("rain1", (-480.0, 500.0), (360.0, 300.0)), ("rain2", (480.0, -370.0), (340.0, 320.0)),
             ("rain3", (0.0, 210.0), (220.0, 260.0))]
    return [{"id": z, "intensity": 0.7 + 0.1 * i, "volume": {"pos": [c[0], 15.0, c[1]], "size": [s[0], 30.0, s[1]]}}
            for i, (z, c, s) in enumerate(zones)]


# ---------------------------------------------------------------- buildings, trees, furniture


def rect_corners(c, size, h):
    f, r = dir_of(h), right_of(h)
    return [add(add(c, r, sx * size[0] / 2), f, sz * size[1] / 2) for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1))]


def rect_clear(c, size, h, reserved, margin):
    for q in rect_corners(c, size, h) + [c]:
        if road_clearance(q) < margin:
            return False
    # edges midpoints too, so long blocks do not straddle a road
    cs = rect_corners(c, size, h)
    for i in range(4):
        m = ((cs[i][0] + cs[(i + 1) % 4][0]) / 2, (cs[i][1] + cs[(i + 1) % 4][1]) / 2)
        if road_clearance(m) < margin:
            return False
    rad = math.hypot(size[0], size[1]) / 2
    for (rc, rr) in reserved:
        if dist(rc, c) < rr + rad:
            return False
    if abs(c[1] - river_z(c[0])) < RIVER_HALF_WIDTH + rad + 6:
        return False
    return True


KIND_LOOK = {
    "barracks": ((40, 12), 8.0, "#8a8f6a"), "hangar": ((46, 34), 13.0, "#7d8288"),
    "messHall": ((30, 18), 7.0, "#a0866a"), "hq": ((44, 26), 14.0, "#b9a88a"),
    "house": ((11, 9), 6.0, "#c7b299"), "shop": ((16, 12), 6.5, "#b07c5b"),
    "waterTower": ((8, 8), 24.0, "#9aa3a8"), "armoury": ((24, 16), 6.0, "#6f7560"),
    "garage": ((28, 16), 7.0, "#8c8c7a"), "chapel": ((14, 22), 11.0, "#d2c8b4"),
}
# district of each block (column pair, row pair) -> building kinds drawn there
DISTRICTS = {
    ("AB", "01"): ["house"], ("BC", "01"): ["shop", "house"], ("CD", "01"): ["garage", "armoury"],
    ("DE", "01"): ["garage", "house"], ("AB", "12"): ["house", "chapel"], ("BC", "12"): ["shop", "messHall"],
    ("CD", "12"): ["shop", "house"], ("DE", "12"): [],
    ("AB", "34"): ["barracks", "armoury"], ("BC", "34"): ["barracks"], ("CD", "34"): ["hq", "messHall"],
    ("DE", "34"): ["hangar"],
    # the riverside strip: a market and a few cottages on each bank, the rest is woodland
    ("AB", "23"): ["house"], ("BC", "23"): ["shop"], ("CD", "23"): ["shop", "house"], ("DE", "23"): ["house"],
}
DISTRICT_CAP = {("AB", "23"): 8, ("BC", "23"): 10, ("CD", "23"): 10, ("DE", "23"): 8}
INNER_CAP = 40  # back plots behind the street frontage


def make_buildings(reserved, parade):
    out = []
    cols, rows = list(COLS), list(ROWS)
    for (cp, rp), kinds in DISTRICTS.items():
        if not kinds:
            continue
        x0, x1 = COLS[cp[0]], COLS[cp[1]]
        z0, z1 = ROWS[rp[0]], ROWS[rp[1]]
        for k in range(600):
            kind = kinds[k % len(kinds)]
            (w, d), hgt, col = KIND_LOOK[kind]
            h = RNG.choice([0.0, 90.0])
            c = (RNG.uniform(x0 + 20, x1 - 20), RNG.uniform(z0 + 20, z1 - 20))
            if parade and parade[0][0] - 8 < c[0] < parade[1][0] + 8 and parade[0][1] - 8 < c[1] < parade[1][1] + 8:
                continue
            size = (w * RNG.uniform(0.85, 1.15), d * RNG.uniform(0.85, 1.15))
            if not rect_clear(c, size, h, reserved, 4.0):
                continue
            reserved.append((c, math.hypot(*size) / 2 + 3))
            out.append({"id": f"b{len(out) + 1:03d}", "kind": kind, "pos": pt(c), "size": [r2(size[0]), r2(size[1])],
                        "height": r2(hgt * RNG.uniform(0.9, 1.2)), "heading": h, "colour": col})
            if sum(1 for b in out if x0 < b["pos"][0] < x1 and z0 < b["pos"][1] < z1) > DISTRICT_CAP.get((cp, rp), INNER_CAP):
                break
    for c in [(-560.0, 300.0), (560.0, 470.0)]:
        (w, d), hgt, col = KIND_LOOK["waterTower"]
        if rect_clear(c, (w, d), 0.0, reserved, 4.0):
            reserved.append((c, 8.0))
            out.append({"id": f"b{len(out) + 1:03d}", "kind": "waterTower", "pos": pt(c), "size": [w, d],
                        "height": hgt, "heading": 0.0, "colour": col})
    return out


# Street frontage: what each block puts along its streets. width/depth in metres (width along
# the street), storeys of 3.2 m, setback behind the footpath, gap between neighbours, and the wall
# (kind, height) that closes the plot's street side. Terraces (gap 0) share their side walls.
FRONTAGE = {
    "centre": {"kinds": ["shop"], "width": (7.0, 11.0), "depth": (10.0, 14.0), "storeys": (2, 4), "setback": 0.6,
               "gap": 0.0, "wall": None,
               "colours": ["#e8dcc2", "#d9b77e", "#c98f62", "#efe6d4", "#b9c2a4", "#d8a07a", "#c7c0ae"]},
    "residential": {"kinds": ["house"], "width": (9.0, 12.0), "depth": (8.0, 10.0), "storeys": (1, 2),
                    "setback": 5.0, "gap": 3.5, "wall": ("wall", 1.4),
                    "colours": ["#efe8d8", "#e2c99a", "#d7b38a", "#f0e2c4", "#cdb8a0", "#e6d3b3"]},
    "cantonment": {"kinds": ["barracks", "barracks", "messHall"], "width": (30.0, 40.0), "depth": (10.0, 13.0),
                   "storeys": (2, 3), "setback": 7.0, "gap": 9.0, "wall": ("wall", 2.2),
                   "colours": ["#b8ae8a", "#a8a27c", "#c4b894", "#9c9a76"]},
    "depot": {"kinds": ["garage", "shed"], "width": (16.0, 26.0), "depth": (12.0, 16.0), "storeys": (1, 2),
              "setback": 6.0, "gap": 5.0, "wall": ("fence", 2.0),
              "colours": ["#8c8c7a", "#9a9484", "#7f857a", "#a09a88"]},
}
BLOCK_DISTRICT = {
    ("AB", "01"): "depot", ("BC", "01"): "centre", ("CD", "01"): "depot", ("DE", "01"): "residential",
    ("AB", "12"): "residential", ("BC", "12"): "centre", ("CD", "12"): "centre",
    ("AB", "23"): "residential", ("BC", "23"): "centre", ("CD", "23"): "centre", ("DE", "23"): "residential",
    ("AB", "34"): "cantonment", ("BC", "34"): "cantonment", ("CD", "34"): "cantonment", ("DE", "34"): "cantonment",
}
FRONT_RNG = random.Random(20270102)  # frontage draws apart, so the rest of the town stays as it was


def block_of(p):
    """(column pair, row pair) of the block holding p, or None outside the grid."""
    cols, rows = list(COLS), list(ROWS)
    for i in range(len(cols) - 1):
        for j in range(len(rows) - 1):
            if COLS[cols[i]] < p[0] < COLS[cols[i + 1]] and ROWS[rows[j]] < p[1] < ROWS[rows[j + 1]]:
                return (cols[i] + cols[i + 1], rows[j] + rows[j + 1])
    return None


def rects_overlap(a, b):
    """Separating axes of two convex quads given as corner lists."""
    for quad in (a, b):
        for i in range(4):
            e = (quad[(i + 1) % 4][0] - quad[i][0], quad[(i + 1) % 4][1] - quad[i][1])
            n = (-e[1], e[0])
            pa = [q[0] * n[0] + q[1] * n[1] for q in a]
            pb = [q[0] * n[0] + q[1] * n[1] for q in b]
            if max(pa) <= min(pb) or max(pb) <= min(pa):
                return False
    return True


def gap_hedge(rd, side, s, span, reserved, rects):
    """A hedge along the plot edge where a plot found no room (so a lane's walls run on unbroken),
    or None where it would reach a road's paving, something reserved or a building."""
    pts = rd["points"]
    p, h = point_at(pts, s + span / 2)
    c = add(p, right_of(h), side * (half_width(rd) + rd["pavementWidth"] + 0.85))
    points = [add(c, dir_of(h), k * span / 2) for k in (-1, 0, 1)]
    if any(road_clearance(q) < 0.35 or any(dist(rc, q) < rr for rc, rr in reserved) for q in points):
        return None
    corners = rect_corners(c, (1.0, span), h)
    if any(dist(c, rc) < 60 and rects_overlap(corners, rr) for rc, rr in rects):
        return None
    return {"kind": "hedge", "pos": pt(c), "heading": r2(h), "length": r2(span), "height": 1.3}


def make_frontage(reserved, parade, start_id):
    """Buildings along both sides of every street inside the grid, facing it (heading points from
    the building to the street), with the walls, fences and front-garden trees of their plots."""
    rng = FRONT_RNG
    buildings, walls, trees, rects = [], [], [], []
    for rd in ROADS:
        pts = rd["points"]
        length, hw = polyline_len(pts), half_width(rd)
        for side in (1, -1):
            mid, mh = point_at(pts, length / 2)
            block = block_of(add(mid, right_of(mh), side * 70.0))  # past the perimeter's bow
            style = FRONTAGE.get(BLOCK_DISTRICT.get(block, ""))
            if not style:
                continue
            s = 14.0
            while s < length - 14.0:
                w0 = rng.uniform(*style["width"])
                d = rng.uniform(*style["depth"])
                for w in (w0, w0 * 0.5):  # a plot that does not fit takes half its width
                    p, h = point_at(pts, s + w / 2)
                    out = right_of(h)
                    front = hw + rd["pavementWidth"] + style["setback"]
                    c = add(p, out, side * (front + d / 2))
                    bh = r2(heading_of(c, p))  # the street is at the building's front
                    corners = rect_corners(c, (w, d), bh)
                    # on a bend the ends of a long front come a little nearer the road
                    ok = rect_clear(c, (w + 0.2, d + 0.2), bh, reserved, max(0.3, style["setback"] - 1.5))
                    ok = ok and not (parade and parade[0][0] - 8 < c[0] < parade[1][0] + 8 and
                                     parade[0][1] - 8 < c[1] < parade[1][1] + 8)
                    ok = ok and not any(dist(c, rc) < 60 and rects_overlap(corners, rr) for rc, rr in rects)
                    if ok:
                        break
                if ok:
                    kind = style["kinds"][len(buildings) % len(style["kinds"])]
                    storeys = rng.randint(*style["storeys"])
                    buildings.append({"id": f"b{start_id + len(buildings):03d}", "kind": kind, "pos": pt(c),
                                      "size": [r2(w), r2(d)], "height": r2(storeys * 3.2 + rng.uniform(0.3, 0.9)),
                                      "heading": r2(bh), "colour": rng.choice(style["colours"])})
                    rects.append((c, rect_corners(c, (w + 0.1, d + 0.1), bh)))
                wall_at = add(p, out, side * (hw + rd["pavementWidth"] + 0.4))
                if style["wall"] and ok and not any(dist(rc, wall_at) < rr for rc, rr in reserved):
                    kind, wh = style["wall"]
                    gate = 3.5 if kind == "wall" and style["gap"] < 5 else 0.0
                    span = w + style["gap"]
                    if gate:  # a gate opening in front of the door
                        for part in (-1, 1):
                            seg = (span - gate) / 2
                            q = add(wall_at, dir_of(h), part * (gate / 2 + seg / 2))
                            walls.append({"kind": kind, "pos": pt(q), "heading": r2(h), "length": r2(seg),
                                          "height": wh})
                        walls.append({"kind": "gate", "pos": pt(wall_at), "heading": r2(h), "length": gate,
                                      "height": wh})
                        t = add(add(p, out, side * (hw + rd["pavementWidth"] + style["setback"] * 0.5)),
                                dir_of(h), w * 0.35)
                        if rng.random() < 0.6:
                            trees.append({"kind": rng.choice(["oak", "poplar"]), "pos": pt(t),
                                          "height": r2(rng.uniform(5, 8))})
                    else:
                        walls.append({"kind": kind, "pos": pt(add(wall_at, dir_of(h), style["gap"] / 2)),
                                      "heading": r2(h), "length": r2(span), "height": wh})
                elif style["wall"] and style["wall"][0] == "wall" and not ok:
                    hedge = gap_hedge(rd, side, s, w + style["gap"] + 2.0, reserved, rects)
                    if hedge:
                        walls.append(hedge)
                s += w + style["gap"] + (0.05 if style["gap"] == 0 else 0)
                if not ok:
                    s += 2.0
    for b in buildings:
        reserved.append((tuple(b["pos"]), math.hypot(*b["size"]) / 2 + 1.0))
    for t in trees:
        reserved.append((tuple(t["pos"]), 2.0))
    return buildings, walls, trees


def make_perimeter(reserved):
    """The garrison's edge: a fence beyond the footpath on the outer side of the perimeter roads and
    the outer avenues, and a row of trees behind it."""
    fences, trees = [], []
    for rd in ROADS:
        pts = rd["points"]
        length, hw = polyline_len(pts), half_width(rd)
        for side in (1, -1):
            mid, mh = point_at(pts, length / 2)
            if block_of(add(mid, right_of(mh), side * 60.0)) is not None:
                continue
            s = 10.0
            while s < length - 10.0:
                p, h = point_at(pts, s)
                out = right_of(h)
                q = add(p, out, side * (hw + rd["pavementWidth"] + 2.0))
                if not any(dist(rc, q) < rr for rc, rr in reserved) and abs(q[1] - river_z(q[0])) > RIVER_HALF_WIDTH + 8:
                    fences.append({"kind": "fence", "pos": pt(q), "heading": r2(h), "length": 12.0})
                t = add(add(p, out, side * (hw + rd["pavementWidth"] + FRONT_RNG.uniform(6.0, 9.0))), dir_of(h), 3.0)
                if (road_clearance(t) > 3.0 and not any(dist(rc, t) < rr for rc, rr in reserved) and
                        abs(t[1] - river_z(t[0])) > RIVER_HALF_WIDTH + 4):
                    trees.append({"kind": FRONT_RNG.choice(["pine", "oak", "oak", "poplar"]), "pos": pt(t),
                                  "height": r2(FRONT_RNG.uniform(7, 12))})
                    reserved.append((t, 2.0))
                s += 12.0
    return fences, trees


def make_trees(reserved):
    out = []
    for k in range(4000):
        c = (RNG.uniform(-700, 700), RNG.uniform(-600, 680))
        if road_clearance(c) < 2.0 or abs(c[1] - river_z(c[0])) < RIVER_HALF_WIDTH + 3:
            continue
        if any(dist(rc, c) < rr + 2 for rc, rr in reserved):
            continue
        # riverside and perimeter strips are wooded; blocks get a few
        near_river = abs(c[1] - river_z(c[0])) < 90
        if not near_river and RNG.random() > 0.25:
            continue
        reserved.append((c, 2.0))
        out.append({"kind": RNG.choice(["pine", "oak", "poplar"]), "pos": pt(c), "height": r2(RNG.uniform(5, 12))})
        if len(out) >= 420:
            break
    return out


def make_furniture(reserved):
    out = []
    for rd in ROADS:
        pts = rd["points"]
        length = polyline_len(pts)
        s = 30.0
        while s < length - 30:
            p, h = point_at(pts, s)
            for side in (1, -1):
                q = add(p, right_of(h), side * (half_width(rd) + PAVEMENT - 0.5))
                if abs(q[1] - river_z(q[0])) > RIVER_HALF_WIDTH + 8 and not any(dist(rc, q) < rr for rc, rr in reserved):
                    out.append({"kind": "lamp", "pos": pt(q), "heading": r2(h + (90 if side < 0 else -90))})
            s += 40.0
    for rd in ROADS[::3]:
        p, h = point_at(rd["points"], polyline_len(rd["points"]) * 0.3)
        q = add(p, right_of(h), -(half_width(rd) + PAVEMENT - 1.0))
        out.append({"kind": "bench", "pos": pt(q), "heading": r2(h - 90)})
    return out


def make_street_props(town):
    """Bollards at the junction corners, a sign on the right before each signalled junction and a
    litter bin beside every bench and shelter; clear of bays, lay-bys and parked cars."""
    out = []
    keep_clear = [(tuple(p["pos"]), 8.0) for p in town["parkedCars"]]
    keep_clear += [(tuple(s["pos"]), s["bay"]["length"] / 2 + 3) for s in town["busStops"]]
    keep_clear += [(tuple(f["canopy"]["pos"]), 16.0) for f in town["fuelStations"]]
    keep_clear += [((c["volume"]["pos"][0], c["volume"]["pos"][2]), 18.0) for c in town["checkposts"]]

    def put(kind, q, h):
        if not any(dist(rc, q) < rr for rc, rr in keep_clear) and abs(q[1] - river_z(q[0])) > RIVER_HALF_WIDTH + 8:
            out.append({"kind": kind, "pos": pt(q), "heading": r2(h % 360.0)})

    for ix in town["intersections"]:
        node = NODES[ix["node"]]
        for ap in ix["approaches"]:
            rd, hin = ROAD[ap["road"]], ap["heading"]
            back, right = dir_of(hin + 180.0), right_of(hin)
            edge = half_width(rd) + 0.35  # on the footpath, just behind the kerb
            corner = add(add(node, back, 13.0), right, edge)
            for k in range(3):
                put("bollard", add(corner, back, 1.4 * k), hin)
            put("sign", add(add(node, back, 24.0), right, half_width(rd) + 0.6), hin + 180.0)
    for f in list(town["furniture"]):
        if f["kind"] == "bench":
            put("bin", add(tuple(f["pos"]), dir_of(f["heading"] + 90.0), 1.6), f["heading"])
    for st in town["busStops"]:
        h, w = st["heading"], tuple(st["waitingSpot"])
        away = (w[0] - st["pos"][0], w[1] - st["pos"][1])
        n = math.hypot(*away) or 1.0
        q = add(add(w, (away[0] / n, away[1] / n), 1.6), dir_of(h), 3.2)  # beside the shelter's end
        out.append({"kind": "bin", "pos": pt(q), "heading": r2(h)})
    return out


# ---------------------------------------------------------------- road graph and routes


def graph():
    g = {n: [] for n in USED_NODES}
    for rd in ROADS:
        ln = polyline_len(rd["points"])
        g[rd["from"]].append((rd["to"], ln, rd["id"]))
        g[rd["to"]].append((rd["from"], ln, rd["id"]))
    return g


GRAPH = graph()


def dijkstra(src):
    d = {src: 0.0}
    prev = {}
    q = [(0.0, src)]
    while q:
        du, u = heapq.heappop(q)
        if du > d.get(u, 1e18):
            continue
        for v, w, rid in GRAPH[u]:
            if du + w < d.get(v, 1e18):
                d[v] = du + w
                prev[v] = (u, rid)
                heapq.heappush(q, (d[v], v))
    return d, prev


DIST = {n: dijkstra(n) for n in USED_NODES}


def path_roads(a, b):
    _, prev = DIST[a]
    roads = []
    while b != a:
        b, rid = prev[b]
        roads.append(rid)
    return roads


class Spot:
    """A place on a road with a travel direction: where the bus stands or where it must arrive."""

    def __init__(self, rid, s, direction):
        self.rid, self.s, self.dir = rid, s, direction
        rd = ROAD[rid]
        self.len = polyline_len(rd["points"])
        # the node behind (where traffic in this direction comes from) and ahead
        self.behind = rd["from"] if direction > 0 else rd["to"]
        self.ahead = rd["to"] if direction > 0 else rd["from"]


# Bay pairs (stop indices) whose route line cuts across open ground where no bus can drive: from
# stop17 every way but east runs over the reservoir's bank. The proof of the levels found them;
# no level drives between them. From stop14 and stop16 to stop17 the line crosses the parade
# ground's corner into the barracks beside it; from stop11 to stop04 it runs down the river bank;
# from stop12 to stop17 the road it takes has the kit cars crawling in the bus's lane.
NAV_SHORTCUTS = {(16, b) for b in range(18) if b != 17} | {(10, 3), (11, 16), (13, 16), (15, 16)}


def _road_x(spot):
    """Where a spot lies along its road, from the road's first point."""
    return spot.s if spot.dir > 0 else spot.len - spot.s


def arrives_from_behind(a, b, margin=30.0):
    """True when the shortest way from spot a to bay b, whichever way a faces (the route line does
    not care), enters the bay from behind, the way a bus must drive in."""
    def to_node(n):
        return min(a.len - a.s + DIST[a.ahead][0].get(n, 1e9), a.s + DIST[a.behind][0].get(n, 1e9))
    behind = to_node(b.behind) + b.s
    ahead = to_node(b.ahead) + (b.len - b.s)
    if a.rid == b.rid:
        direct = _road_x(b) - _road_x(a)
        towards = direct if b.dir > 0 else -direct
        if towards > 0:
            behind = min(behind, abs(direct))
        else:
            ahead = min(ahead, abs(direct))
    return behind + margin < ahead


def leg(a, b):
    """Metres and road ids from spot a (leaving ahead, no U-turn) to spot b (arriving from behind)."""
    if a.rid == b.rid and a.dir == b.dir and b.s > a.s:
        return b.s - a.s, [a.rid]
    head = a.len - a.s
    d = DIST[a.ahead][0][b.behind]
    return head + d + b.s, [a.rid] + path_roads(a.ahead, b.behind) + [b.rid]


# ---------------------------------------------------------------- buses


def bus(bid, name, length, width, height, mass, engine, brake, vmax, steer, wheelbase, seats, stats, colours, doors,
        ride, style):
    """brake: full-pedal deceleration in m/s²; ride: (roll influence, centre of mass height, engine voice)."""
    roll, com, voice = ride
    half_l = length / 2
    seat_rows = []
    cols = [-0.55 * width / 2, -0.2 * width / 2, 0.2 * width / 2, 0.55 * width / 2]
    row = 0
    while len(seat_rows) < seats:
        z = half_l - 2.6 - row * 0.85
        for x in cols:
            if len(seat_rows) < seats:
                seat_rows.append([r2(x * 1.6), 0.9, r2(z)])
        row += 1
    cam = [
        {"name": "followFar", "pos": [0.0, height + 1.0, 0.0], "heading": 0.0, "pitch": 0.0},
        {"name": "cockpit", "pos": [r2(-width / 2 + 0.7), r2(height - 1.0), r2(half_l - 1.0)], "heading": 0.0, "pitch": 8.0},
        {"name": "side", "pos": [r2(width / 2 + 6.0), 2.5, r2(half_l - 2.0)], "heading": 270.0, "pitch": 10.0},
        {"name": "followNear", "pos": [0.0, r2(height * 0.7), r2(-half_l * 0.5)], "heading": 0.0, "pitch": 0.0},
        {"name": "top", "pos": [0.0, r2(height + 14.0), r2(-half_l - 4.0)], "heading": 0.0, "pitch": 60.0},
    ]
    return {
        "id": bid, "name": name, "length": length, "width": width, "height": height, "mass": mass,
        "engineForce": engine, "brakeForce": round(brake * mass), "maxSpeedKmh": vmax, "steerMaxDeg": steer,
        "wheelbase": wheelbase, "track": r2(width - 0.3), "wheelRadius": 0.5 if length > 9 else 0.42,
        "stabilityRatio": 0.35, "rollInfluence": roll, "centreOfMassHeight": com, "camDistance": r2(length * 1.2 + 4.0), "camHeight": r2(height + 2.5),
        "doors": [{"pos": [r2(width / 2), 1.1, r2(z)], "width": 1.1, "height": 2.1, "side": "right",
                   "animation": {"open": "dooropen", "close": "doorclose", "seconds": 1.2}} for z in doors],
        "driver": {"seat": [r2(-width / 2 + 0.7), 1.0, r2(half_l - 1.4)]},
        "steeringWheel": {"pos": [r2(-width / 2 + 0.7), 1.55, r2(half_l - 0.85)], "radius": 0.23, "tiltDeg": 35.0},
        "seats": seat_rows, "seatCount": seats,
        "backlights": [[r2(-width / 2 + 0.25), 0.9, r2(-half_l)], [r2(width / 2 - 0.25), 0.9, r2(-half_l)]],
        "carsignals": {"left": [[r2(-width / 2), 0.9, r2(-half_l)], [r2(-width / 2), 0.9, r2(half_l)]],
                       "right": [[r2(width / 2), 0.9, r2(-half_l)], [r2(width / 2), 0.9, r2(half_l)]]},
        "audio": {"engine": voice, "idleRpm": 700, "maxRpm": 2600 if mass > 10000 else 3200, "horn": "horn"},
        "campos": cam, "garage": stats, "colours": colours, "style": style,
    }


def make_buses():
    return [
        bus("scout", "Scout Minibus", 7.6, 2.2, 2.8, 4200, 9000, 7.5, 95, 38, 4.2, 16,
            {"speed": 0.9, "handling": 0.95, "braking": 0.85, "capacity": 0.35},
            {"body": "#a8915a", "stripe": "#4a3f26", "windows": "#28323a"}, [2.6], (0.5, 1.0, "engine_scout"), "minibus"),
        bus("platoon", "Platoon Carrier", 9.6, 2.4, 3.0, 7600, 13500, 7.1, 85, 35, 5.2, 24,
            {"speed": 0.75, "handling": 0.75, "braking": 0.7, "capacity": 0.55},
            {"body": "#4b5a3c", "stripe": "#e3e0cf", "windows": "#252d33"}, [3.6, -1.5], (0.8, 1.2, "engine_platoon"), "city"),
        bus("company", "Company Coach", 12.0, 2.55, 3.4, 12500, 19000, 6.9, 80, 32, 6.3, 40,
            {"speed": 0.65, "handling": 0.55, "braking": 0.6, "capacity": 0.85},
            {"body": "#5b6670", "stripe": "#b33a2e", "windows": "#20272c"}, [4.9, -1.2], (0.85, 1.35, "engine_company"), "coach"),
        bus("bastion", "Bastion Armoured Bus", 11.0, 2.6, 3.3, 16000, 21000, 6.6, 70, 30, 5.8, 32,
            {"speed": 0.5, "handling": 0.45, "braking": 0.5, "capacity": 0.7},
            {"body": "#2f3a26", "stripe": "#9a8a52", "windows": "#1a2024"}, [4.3], (0.75, 1.3, "engine_bastion"), "army"),
    ]


# ---------------------------------------------------------------- parked cars

# Levels that meet a parked car on the kerb a little way past the start (1 and 9 stay as they are:
# their runs are pinned). Free drive has every one of them.
PARKED_LEVELS = (3, 5, 8, 12, 13)
PARKED_SIZE = (2.0, 5.0)  # the biggest car's footprint, width and length


PLOT_EDGES = ("wall", "gate", "fence", "hedge")  # behind the footpath, clear of any lay-by


def parked_spot_clear(c, h, town):
    """The car's lay-by is free: away from junctions, bays, pumps, checkposts, bridges, water and props."""
    for n in USED_NODES:
        if dist(NODES[n], c) < 35:
            return False
    for s in town["busStops"]:
        if dist(s["pos"], c) < s["bay"]["length"] / 2 + 15:
            return False
    for f in town["fuelStations"]:
        if dist(f["canopy"]["pos"], c) < 30:
            return False
    for cp in town["checkposts"]:
        if dist((cp["volume"]["pos"][0], cp["volume"]["pos"][2]), c) < 35:
            return False
    for b in town["bridges"]:
        if seg_dist(c, b["from"], b["to"]) < 20:
            return False
    if abs(c[1] - river_z(c[0])) < RIVER_HALF_WIDTH + 10:
        return False
    props = [f["pos"] for f in town["furniture"] if f["kind"] not in PLOT_EDGES] + [t["pos"] for t in town["trees"]]
    if any(dist(q, c) < PARKED_SIZE[1] / 2 + 2.5 for q in props):
        return False
    car = rect_corners(c, (PARKED_SIZE[0] + 3, PARKED_SIZE[1] + 3), h)
    for b in town["buildings"]:
        if dist(b["pos"], c) < math.hypot(*b["size"]) / 2 + 4 and rects_overlap(car, rect_corners(b["pos"], b["size"], b["heading"])):
            return False
    return True


def plot_edge_rect(f, margin=0.0):
    """The ground rectangle of a wall, gate, fence or hedge (its drawn box), grown by margin."""
    across = {"wall": 0.35, "gate": 0.45, "fence": 0.15, "hedge": 0.9}[f["kind"]]
    return rect_corners(f["pos"], (across + 2 * margin, max(f.get("length", 0.0), 0.5) + 2 * margin), f["heading"])


def bus_ways(town):
    """The rectangles where a bus drives off its lane to do its work: every bay's approach volume
    (the way in and the bay), the fuel pumps' volumes and the checkposts' volumes."""
    out = []
    for s in town["busStops"]:
        a = s["bay"]["approach"]
        out.append((s["id"], rect_corners((a["pos"][0], a["pos"][2]), (a["size"][0], a["size"][2]), s["heading"])))
    for f in town["fuelStations"]:
        v = f["pump"]
        out.append((f["id"], rect_corners((v["pos"][0], v["pos"][2]), (v["size"][0], v["size"][2]), f["heading"])))
    for c in town["checkposts"]:
        v = c["volume"]
        out.append((c["id"], rect_corners((v["pos"][0], v["pos"][2]), (v["size"][0], v["size"][2]), c["heading"])))
    return out


def clear_bus_ways(town):
    """Drops the plot edges (walls, gates, fences, hedges) that reach into a bus's way in: a wall
    is solid, and one at a bay's mouth stops the bus short of the bay. Done last, so that every
    other draw of the town stays as it was."""
    ways = bus_ways(town)

    def in_way(f):
        if f["kind"] not in PLOT_EDGES:
            return False
        r = plot_edge_rect(f, 0.5)
        return any(dist(f["pos"], w[0]) < 60 + f.get("length", 0.0) and rects_overlap(r, w) for _, w in ways)
    town["furniture"] = [f for f in town["furniture"] if not in_way(f)]


def first_leg_roads(st, bay):
    """(road, direction, metres along it from which to look) for the roads the bus drives from its
    start to its first bay, in order."""
    out = [(st.rid, st.dir, st.s)]
    node = st.ahead
    for rid in reversed(path_roads(st.ahead, bay.behind)):
        rd = ROAD[rid]
        d = 1 if rd["from"] == node else -1
        out.append((rid, d, 0.0))
        node = rd["to"] if d > 0 else rd["from"]
    return out


def parked_spot(st, bay, town):
    for rid, d, s0 in first_leg_roads(st, bay):
        rd = ROAD[rid]
        pts = rd["points"] if d > 0 else list(reversed(rd["points"]))
        ln, hw = polyline_len(pts), half_width(rd)
        for ahead in range(40, 400, 5):
            if s0 + ahead > ln - 35:
                break
            p, h = point_at(pts, s0 + ahead)
            c = add(p, right_of(h), hw + 1.25)
            if parked_spot_clear(c, h, town):
                return rd, p, h, c
    return None


def make_parked_cars(town, levels):
    """One damageable car per chosen level, parked in a lay-by on the bus's side of the way to the
    first bay, a short drive from the start. Its volume reaches just over the kerb into the lane: a
    bus that keeps to the kerb brushes it, one in the middle of its lane passes clear."""
    out = []
    for k in PARKED_LEVELS:
        bay = Spot(*STOP_PLAN[levels[k - 1]["firstBay"]])
        found = parked_spot(LEVEL_STARTS[k - 1], bay, town)
        if not found:
            continue
        rd, p, h, c = found
        same = [o["id"] for o in out if dist(o["pos"], c) < 1]
        if not same:
            v = add(p, right_of(h), half_width(rd) + 1.05)
            same = [f"parked{len(out) + 1}"]
            out.append({"id": same[0], "road": rd["id"], "pos": pt(c), "heading": r2(h), "health": 5,
                        "volume": {"pos": [r2(v[0]), 1.5, r2(v[1])], "size": [2.7, 3.0, 6.5]}})
        levels[k - 1]["extras"]["parkedCars"] = same
    for lv in levels:
        lv["extras"].setdefault("parkedCars", [])
    return out


# ---------------------------------------------------------------- levels


LEVEL_STARTS = []  # each level's start spot, in level order, filled by make_levels
LEVEL_ROUTES = []  # every level's own traffic routes, in level order, filled by make_levels
OWN_TRAFFIC = False  # --own-traffic: the levels drive their own loops

# The difficulty curve. The minutes of fuel the autopilot burns on each level (the median of the
# level proof's runs of it: four buses, two gearboxes, the level's traffic), and the share of the
# tank a good driver should have left: 57.5 % on level 1, falling evenly to 20 % on level 13 and
# staying there. A full tank is what makes the two meet; the level proof checks the result.
# Measure again (tools/prove-levels prints the fuel left) when the levels, their traffic or the
# driving change.
AUTOPILOT_FUEL_MIN = [2.47, 2.91, 4.09, 3.48, 3.40, 4.59, 3.85, 4.70, 5.36, 5.39, 6.35, 7.04, 7.97, 5.90, 7.14]
FUEL_LEFT_FIRST, FUEL_LEFT_LAST, FUEL_LEFT_LEVELS = 57.5, 20.0, 12


def full_tank_minutes(k):
    """levelsMin of the level with index k (from 0)."""
    left = FUEL_LEFT_FIRST - (FUEL_LEFT_FIRST - FUEL_LEFT_LAST) * min(k, FUEL_LEFT_LEVELS) / FUEL_LEFT_LEVELS
    return r2(round(AUTOPILOT_FUEL_MIN[k] / (1 - left / 100.0), 1))


def make_levels(stops, checkposts, water, fuel):
    stop_spots = []
    for (rid, s, d) in STOP_PLAN:
        stop_spots.append(Spot(rid, s, d))
    starts = []
    for rd in ROADS:
        ln = polyline_len(rd["points"])
        for d in (1, -1):
            starts.append(Spot(rd["id"], ln * 0.2, d))

    cp_pos = [(c["volume"]["pos"][0], c["volume"]["pos"][2]) for c in checkposts]
    water_pos = [(v["pos"][0], v["pos"][2]) for w in water for v in w["volumes"]]

    def near(rid, places, radius):
        pts = ROAD[rid]["points"]
        return {i for i, c in enumerate(places)
                if min(seg_dist(c, pts[j], pts[j + 1]) for j in range(len(pts) - 1)) < radius}

    cp_near = {rid: near(rid, cp_pos, 20) for rid in ROAD}
    water_near = {rid: near(rid, water_pos, 40) for rid in ROAD}

    def count(roads, table):
        found = set()
        for rid in roads:
            found |= table[rid]
        return len(found)

    routes = make_routes()

    def per_km(k):  # the first three levels as quiet as it gets, the last three as busy
        lo, hi = TRAFFIC_PER_KM
        return lo + (hi - lo) * min(max((k - 2) / 10.0, 0.0), 1.0)

    levels = []
    used = set()
    used_first = set()
    for k in range(15):
        target = 900.0 + k * 230.0
        tight_lo = min(k / 15.0, 0.85)
        best = None
        for si, st in enumerate(starts):
            for a in range(len(stops)):
                ta = a / (len(stops) - 1)
                if ta < tight_lo - 0.35:
                    continue
                for b in range(len(stops)):
                    if a == b or (a, b) in used:
                        continue
                    l1, r1 = leg(st, stop_spots[a])
                    if l1 < 250:
                        continue
                    l2, r2_ = leg(stop_spots[a], stop_spots[b])
                    total = l1 + l2
                    cps = count(r1 + r2_, cp_near)
                    wat = count(r1 + r2_, water_near)
                    score = abs(total - target) / 100.0 - min(cps, 1 + k // 3) * 1.5 - min(wat, k) * 0.15
                    score += abs(ta - tight_lo) * 4 + (3.0 if a in used_first else 0.0)
                    # the route line must lead into each bay from behind, or the bus arrives facing out
                    if not arrives_from_behind(st, stop_spots[a]) or not arrives_from_behind(stop_spots[a], stop_spots[b]):
                        score += 50
                    if (a, b) in NAV_SHORTCUTS:
                        score += 50
                    if best is None or score < best[0]:
                        best = (score, si, a, b, total, cps, wat)
        _, si, a, b, total, cps, wat = best
        used.add((a, b))
        used_first.add(a)
        st = starts[si]
        # The shortest way to the first bay may start behind the bus (the route line would ask for
        # a U-turn on the spot): then the bus starts in the other lane, facing that way.
        back = Spot(st.rid, st.len - st.s, -st.dir)
        if leg(back, stop_spots[a])[0] < leg(st, stop_spots[a])[0]:
            st = back
        rd = ROAD[st.rid]
        LEVEL_STARTS.append(st)
        own = level_routes(k, st, stop_spots[a], stop_spots[b]) if OWN_TRAFFIC else []
        LEVEL_ROUTES.extend(own)
        pts = rd["points"] if st.dir > 0 else list(reversed(rd["points"]))
        p, h = point_at(pts, st.s)
        p = add(p, right_of(h), rd["laneWidth"] / 2.0)
        levels.append({
            "index": k + 1, "name": f"Level {k + 1}",
            "objective": f"Pick up the troops at {stops[a]['name']} and drop them at {stops[b]['name']}.",
            "start": {"pos": [r2(p[0]), 0.5, r2(p[1])], "heading": r2(h)},
            "firstBay": a, "secondBay": b,
            "levelsMin": full_tank_minutes(k),
            "extras": {"trafficCars": route_cars(routes, per_km(k)),
                       "kitCars": k // 3, "routeMetres": round(total),
                       "checkpostsOnRoute": cps, "waterNearRoute": wat},
        })
        if own:
            levels[-1]["extras"]["trafficRoutes"] = [r["id"] for r in own]
    return levels


def lane_corner(a0, a1, aoff, b0, b1, boff):
    """Where the right-hand lane of a0->a1 crosses the right-hand lane of b0->b1."""
    ha, hb = heading_of(a0, a1), heading_of(b0, b1)
    p = add(a1, right_of(ha), aoff)
    q = add(b0, right_of(hb), boff)
    da, db = dir_of(ha), dir_of(hb)
    den = da[0] * db[1] - da[1] * db[0]
    if abs(den) < 1e-6:
        return q
    t = ((q[0] - p[0]) * db[1] - (q[1] - p[1]) * db[0]) / den
    return add(p, da, t)


# Route cars per km of every route: the first three levels' and the last three's (the career rises
# evenly between them), with each route's share of the cars its length.
TRAFFIC_PER_KM = (4.0, 8.0)


def share_cars(weights, count):
    """The cars each route gets of count, as the game shares them (largest remainders,
    shareCars in game/content/TownTraffic.cpp)."""
    total = sum(weights)
    exact = [count * w / total for w in weights]
    share = [int(e) for e in exact]
    rest = sorted(range(len(weights)), key=lambda i: -(exact[i] - share[i]))
    for k in range(count - sum(share)):
        share[rest[k % len(rest)]] += 1
    return share


def route_cars(routes, per_km):
    """The fewest route cars that give every route at least per_km cars per km of its loop."""
    need = [math.ceil(per_km * loop_len(r["waypoints"]) / 1000.0) for r in routes]
    count = sum(need)
    while any(s < n for s, n in zip(share_cars([r["cars"] for r in routes], count), need)):
        count += 1
    return count


def loop_len(pts):
    return polyline_len(pts + pts[:1])


TOWN_LOOPS = [
    ("main-loop", ["A0", "B0", "C0", "D0", "E0", "E1", "E2", "E3", "E4", "D4", "C4", "B4", "A4", "A3", "A2", "A1"], 45),
    ("town-loop", ["B1", "C1", "D1", "D2", "C2", "B2"], 35),
    ("garrison-loop", ["A3", "B3", "C3", "D3", "E3", "E4", "D4", "C4", "B4", "A4"], 30),
    ("river-loop", ["C2", "C3", "D3", "E3", "E2", "D2"], 40),
]
# A level's own two loops: the bus's way round and the other way. The cars of the bus's way go a
# little slower than it cruises, so that it comes up behind them instead of gathering a queue at its
# tail; two thirds of the level's cars come towards it, where each one passes in sight.
LEVEL_LOOP_KMH = (35, 40)
LEVEL_LOOP_SHARE = (1, 1)


def route_of(rid, nodes, kmh, weight=1):
    """A traffic route round the closed loop of nodes, in the right-hand lane."""
    legs = []
    for i in range(len(nodes)):
        a, b = nodes[i], nodes[(i + 1) % len(nodes)]
        rd = next(r for r in ROADS if {r["from"], r["to"]} == {a, b})
        pts = rd["points"] if rd["from"] == a else list(reversed(rd["points"]))
        legs.append((pts, rd["laneWidth"] / 2.0))
    wps = []
    for i, (pts, off) in enumerate(legs):
        # The turn at the leg's first node: where the lane coming in meets the lane going out,
        # so a car never cuts across the other lanes of the junction.
        prev, poff = legs[i - 1]
        wps.append(pt(lane_corner(prev[-2], prev[-1], poff, pts[0], pts[1], off)))
        for j in range(1, len(pts) - 1):
            h = heading_of(pts[j - 1], pts[j + 1])
            wps.append(pt(add(pts[j], right_of(h), off)))
    # A route's share of the cars is its length in hundreds of metres, so every loop is as busy.
    cars = max(1, round(loop_len(wps) / 100.0)) * weight
    return {"id": rid, "nodes": nodes, "speedKmh": kmh, "cars": cars, "waypoints": wps}


def make_routes():
    """The town's own loops: free drive's traffic, and the kit cars' circuits."""
    return [route_of(rid, nodes, kmh) for rid, nodes, kmh in TOWN_LOOPS]


def way_nodes(a, b):
    """The nodes leg(a, b) passes, from a's node ahead to b's node behind; [] when b lies ahead of
    a on its own road."""
    if a.rid == b.rid and a.dir == b.dir and b.s > a.s:
        return []
    _, prev = DIST[a.ahead]
    out = [b.behind]
    while out[-1] != a.ahead:
        out.append(prev[out[-1]][0])
    return out[::-1]


def way_round(came, at, to, then):
    """The nodes between `at` (reached from `came`) and `to` on the shortest way that never turns
    round, arriving at `to` so that it can go on to `then`."""
    start = (came, at)
    best, prev = {start: 0.0}, {}
    q = [(0.0, start)]
    while q:
        d, state = heapq.heappop(q)
        if d > best[state]:
            continue
        if state[1] == to and state[0] != then and state != start:
            way = []
            while state != start:
                state = prev[state]
                way.append(state[1])
            return way[::-1][1:]
        for nxt, w, _ in GRAPH[state[1]]:
            if nxt != state[0] and d + w < best.get((state[1], nxt), 1e18):
                best[(state[1], nxt)] = d + w
                prev[(state[1], nxt)] = state
                heapq.heappush(q, (d + w, (state[1], nxt)))
    raise ValueError(f"no way from {at} to {to} without turning round")


def drive_nodes(st, first, second):
    """The nodes of a level's drive in order, from the node behind the start to the node ahead of
    the second bay. Where the bus turns round (a bay faces away from the next one) the traffic
    goes round the block instead."""
    nodes = [st.behind]
    for n in [st.ahead] + way_nodes(st, first) + [first.ahead] + way_nodes(first, second) + [second.ahead]:
        if n != nodes[-1]:
            nodes.append(n)
    i = 0
    while i + 2 < len(nodes):
        if nodes[i] == nodes[i + 2]:
            then = nodes[i + 3] if i + 3 < len(nodes) else None
            nodes[i + 2:i + 2] = way_round(nodes[i], nodes[i + 1], nodes[i], then)
        i += 1
    return nodes


def closing_nodes(path):
    """The shortest way from the path's last node back to its first: the nodes between them."""
    return way_round(path[-2], path[-1], path[0], path[1])


def level_routes(k, st, first, second):
    """Level k's own loops along the streets its bus drives: the bus's way and the other way,
    each closed by the shortest way back."""
    way = drive_nodes(st, first, second)
    back = way[::-1]
    out = []
    for i, (name, nodes) in enumerate((("way", way), ("oncoming", back))):
        out.append(route_of(f"level{k + 1}-{name}", nodes + closing_nodes(nodes), LEVEL_LOOP_KMH[i],
                            LEVEL_LOOP_SHARE[i]))
    return out


def main():
    global OWN_TRAFFIC
    if "--own-traffic" in sys.argv:
        OWN_TRAFFIC = True
        sys.argv.remove("--own-traffic")
    out_dir = generated.out_dir()
    buses = make_buses()
    stops = make_stops(buses)
    fuel = make_fuel()
    checkposts = make_checkposts()
    water = make_water()
    bridges = make_bridges()
    parade = ((COLS["B"] + 40, ROWS["3"] + 40), (COLS["C"] - 40, ROWS["4"] - 60))
    pavements = [{"id": "parade-ground", "kind": "paradeGround", "height": 0.05,
                  "polygon": [pt(parade[0]), pt((parade[1][0], parade[0][1])), pt(parade[1]), pt((parade[0][0], parade[1][1]))]}]
    for s in stops:
        c, h = s["pos"], s["heading"]
        pavements.append({"id": f"platform-{s['id']}", "kind": "busPlatform", "height": KERB,
                          "polygon": [pt(q) for q in rect_corners(add(c, right_of(h), s["bay"]["width"] / 2 + 2.0), (3.0, s["bay"]["length"] + 4), h)]})
    for f in fuel:
        c = f["canopy"]["pos"]
        pavements.append({"id": f"forecourt-{f['id']}", "kind": "forecourt", "height": 0.05,
                          "polygon": [pt(q) for q in rect_corners(add(c, right_of(f["heading"]), 4.0), (14.0, 26.0), f["heading"])]})
    reserved = []
    for s in stops:
        reserved.append((tuple(s["pos"]), s["bay"]["length"] / 2 + 8))
    for f in fuel:
        reserved.append((tuple(f["canopy"]["pos"]), 22.0))
    for c in checkposts:
        reserved.append((tuple(c["booth"]["pos"]), 8.0))
    lake = water[1]
    reserved.append(((440.0, -80.0), 110.0))
    buildings, walls, front_trees = make_frontage(reserved, parade, 1)
    edge_fences, edge_trees = make_perimeter(reserved)
    walls += edge_fences
    front_trees += edge_trees
    inner = make_buildings(reserved, parade)
    for b in inner:
        b["id"] = f"b{len(buildings) + 1:03d}"
        buildings.append(b)
    reserved.append((((parade[0][0] + parade[1][0]) / 2, (parade[0][1] + parade[1][1]) / 2),
                     dist(parade[0], parade[1]) / 2))
    trees = make_trees(reserved)
    furniture = make_furniture(reserved) + walls
    trees = front_trees + trees
    for c in checkposts:
        for sb in c["sandbags"]:
            furniture.append({"kind": "sandbags", "pos": sb, "heading": c["heading"]})
    for i, x in enumerate([parade[0][0] + 10, parade[1][0] - 10]):
        furniture.append({"kind": "flag", "pos": [r2(x), r2(parade[1][1] + 6)], "heading": 180.0})
    pw, pd = parade[1][0] - parade[0][0], parade[1][1] - parade[0][1]
    pcx, pcz = (parade[0][0] + parade[1][0]) / 2, (parade[0][1] + parade[1][1]) / 2
    for pos, heading, length in (((pcx, parade[0][1] - 5), 90.0, pw), ((pcx, parade[1][1] + 3), 90.0, pw),
                                 ((parade[0][0] - 5, pcz), 0.0, pd), ((parade[1][0] + 5, pcz), 0.0, pd)):
        furniture.append({"kind": "fence", "pos": pt(pos), "heading": heading, "length": r2(length)})
    town = {
        "name": "Garrison Town", "units": "metres, y up, heading degrees: forward = (sin h, 0, cos h)",
        "bounds": {"min": [-760.0, -640.0], "max": [760.0, 720.0]}, "groundY": 0.0,
        "nodes": [{"id": n, "pos": pt(NODES[n])} for n in USED_NODES],
        "roads": ROADS, "intersections": make_intersections(), "pavements": pavements,
        "buildings": buildings, "trees": trees, "furniture": furniture, "water": water,
        "bridges": bridges, "fuelStations": fuel, "checkposts": checkposts, "rainZones": make_rain(),
        "busStops": stops, "trafficRoutes": make_routes(),
        "marchingSquads": [{"id": "parade", "soldiers": 8, "path": [pt((parade[0][0] + 15, parade[0][1] + 15)),
                            pt((parade[1][0] - 15, parade[0][1] + 15)), pt((parade[1][0] - 15, parade[1][1] - 15)),
                            pt((parade[0][0] + 15, parade[1][1] - 15))]}],
    }
    levels = {"levels": make_levels(stops, checkposts, water, fuel)}
    town["trafficRoutes"] += LEVEL_ROUTES
    town["parkedCars"] = make_parked_cars(town, levels["levels"])
    town["furniture"] += make_street_props(town)
    clear_bus_ways(town)
    for b in buses:
        del b["seatCount"]
    write(os.path.join(out_dir, "town.json"), town)
    write(os.path.join(out_dir, "levels.json"), levels)
    write(os.path.join(out_dir, "buses.json"), {"buses": buses})


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(generated.marked(__file__, data), indent=1)
    # keep short lists of numbers (points, sizes) on one line so the files stay readable
    text = re.sub(r"\[\s+(-?[0-9.e+-]+(?:,\s+-?[0-9.e+-]+)*)\s+\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")
    print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
