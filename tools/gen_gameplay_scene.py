#!/usr/bin/env python3
"""Writes content/scenes/gameplay.json: the gameplay scene's managers, cameras, light and the
phone-style HUD with its dialogs. The town, the level contents and the buses are added by the
town builder when the scene loads. Run it again after changing the layout here.

Run: python3 tools/gen_gameplay_scene.py [content-dir]"""
import json
import os

import generated

GC = "GameControl"


def bind(handler, arg=None, target=GC, comp=GC):
    b = {"target": target, "component": comp, "handler": handler}
    if arg is not None:
        b["arg"] = arg
    return b


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=None):
    if stretch:
        (amin, amax, imin, imax) = stretch
        return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
                "pivot": list(pivot), "anchoredPosition": [(imin[0] - imax[0]) / 2, (imin[1] - imax[1]) / 2],
                "sizeDelta": [-(imin[0] + imax[0]), -(imin[1] + imax[1])]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def obj(name, comps=(), children=(), active=True, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def image(color=(1, 1, 1, 1), sprite="white", **kw):
    d = {"type": "Image", "color": list(color), "sprite": sprite}
    d.update(kw)
    return d


def text(t, size=28, color=(1, 1, 1, 1), align="center", valign="middle", font="regular"):
    return {"type": "Text", "text": t, "fontSize": size, "color": list(color), "horizontalAlign": align,
            "verticalAlign": valign, "font": font}


# Release handlers that give a pressed button back its full size: their buttons show the press
# look (0.8) while held.
RELEASE_LOOKS = {"ButtonReleased", "buttonUnPress", "cambtnUnpressed", "LeftButtonReleased", "RightButtonReleased",
                 "CameraSwitchReleased", "HornBtnOff"}


def button(click=(), down=(), up=()):
    d = {"type": "Button"}
    if any(b.get("handler") in RELEASE_LOOKS for b in up):
        d["pressLook"] = True
    if click:
        d["onClick"] = list(click)
    if down:
        d["onPointerDown"] = list(down)
    if up:
        d["onPointerUp"] = list(up)
    return d


OLIVE = (0.33, 0.40, 0.22, 0.92)
KHAKI = (0.80, 0.74, 0.52, 1)
DARK = (0.08, 0.10, 0.07, 0.85)
SAND = (0.93, 0.88, 0.70, 1)
RED = (0.80, 0.20, 0.15, 1)
GREEN = (0.30, 0.65, 0.25, 1)
AMBER = (1.0, 0.72, 0.10, 1)
KHAKI_DARK = (0.55, 0.50, 0.33, 1)


def icon_button(path, name, sprite, anchor, pos, size, click=(), down=(), up=(), color=KHAKI, active=True,
                label=None, extra_children=()):
    kids = list(extra_children)
    if label:
        kids.append(obj("Label", [rect(stretch=((0, 0), (1, 0), (0, -34), (0, 6)), pivot=(0.5, 1)),
                                  text(label, 18, SAND)]))
    return obj(name, [rect(anchor, pos, size), image((0.12, 0.14, 0.10, 0.75), "circle"), button(click, down, up)],
               [obj("Icon", [rect(stretch=((0, 0), (1, 1), (14, 14), (14, 14))), image(color, sprite, raycastTarget=False)])] + kids,
               active=active)


def pressed_look(path):
    """Bindings for the press look: 0.8 on press, 1 on release (GameControl.ButtonReleased)."""
    return [bind("ButtonReleased", path)]


def dialog(name, title, body, buttons, active=False, focus=None):
    """A dimmed full-screen dialog. Child 0 is the panel; the panel's child 1 is the body text.
    `focus` names the button the keyboard starts on (else the first)."""
    btns = []
    n = len(buttons)
    for i, (label, click, colour) in enumerate(buttons):
        x = (i - (n - 1) / 2) * 230
        b = button(click)
        if label == focus:
            b["defaultFocus"] = True
        btns.append(obj(label.replace(" ", ""), [rect((0.5, 0), (x, 60), (210, 70)), image(colour, "rounded"), b],
                        [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text(label, 26, SAND, font="bold")])]))
    # High on the screen, so the bus stays in view below it.
    panel = obj("Panel", [rect((0.5, 1), (0, -250), (max(560, 240 * n + 40), 320)), image(OLIVE, "rounded")],
                [obj("Title", [rect(stretch=((0, 1), (1, 1), (20, -80), (20, 16)), pivot=(0.5, 1)), text(title, 40, SAND, font="bold")]),
                 obj("Body", [rect(stretch=((0, 0), (1, 1), (40, 110), (40, 80))), text(body, 26, SAND)])] + btns)
    return obj(name, [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), image((0, 0, 0, 0.35))], [panel], active=active)


def fit_dialogs(dialogs):
    """Each dialog keeps its panel whole at a large UI scale: the room its panel needs (from the top
    of the screen down to the panel's foot, and its width) is drawn as large as the window holds."""
    for d in dialogs:
        r = d["children"][0]["components"][0]
        (w, h), y = r["sizeDelta"], r["anchoredPosition"][1]
        if r["anchorMin"] == [0.5, 1] and r["pivot"] == [0.5, 0.5]:
            d["components"][0]["minimumContent"] = [w + 40, -y + h / 2 + 20]


def star_row(anchor, pos, star, gap, earned=0):
    """Three stars in a row: star n's "Full" (filled) or "Empty" (outlined) child shows, so the count
    reads by shape. The game sets them; `earned` is what the scene starts with."""
    stars = []
    for i in range(3):
        stars.append(obj("Star%d" % (i + 1), [rect((0.5, 0.5), ((i - 1) * gap, 0), (star, star))], [
            obj("Full", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), image(AMBER, "star", raycastTarget=False)],
                active=i < earned),
            obj("Empty", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), image(SAND, "star-outline", raycastTarget=False)],
                active=i >= earned)]))
    return obj("Stars", [rect(anchor, pos, (2 * gap + star, star))], stars)


# The level-complete panel grows to hold the score between the summary and the buttons, centred
# on the screen so that it still fits at the largest UI scale; the buttons' row keeps its width
# rule, so one more button still fits.
SCORE_PANEL_HEIGHT = 440


def band(top, height, side=0):
    """A full-width strip `height` tall, `top` below its parent's top edge (canvas units)."""
    return rect(stretch=((0, 1), (1, 1), (side, -(top + height)), (side, top)))


def add_score_block(dialogs):
    """Canvas/LevelComplete/Panel/Score: the stars, the breakdown (comfort, rules, fuel), what cost
    points, and "NEW BEST!" when the attempt beat the saved best."""
    done = next(d for d in dialogs if d["name"] == "LevelComplete")
    panel = done["children"][0]
    panel["components"][0] = rect((0.5, 0.5), (0, 0), (panel["components"][0]["sizeDelta"][0], SCORE_PANEL_HEIGHT))
    # The taller panel and its four buttons need 1040x600 canvas units: at 150 % on a small window
    # the dialog lays out in that room and is drawn scaled down to fit.
    done["components"][0]["minimumContent"] = [1040, 600]
    body = next(k for k in panel["children"] if k["name"] == "Body")
    body["components"][0] = band(112, 62, 40)
    panel["children"].append(obj("Score", [band(178, 158, 30)], [
        star_row((0.5, 1), (0, -28), 56, 70),
        obj("NewBest", [rect((1, 1), (-90, -28), (170, 44)), image(AMBER, "rounded", raycastTarget=False)],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("NEW BEST!", 22, DARK[:3] + (1,), font="bold")])],
            active=False),
        # The game writes both texts; these stand for their longest forms in the layout checks.
        obj("Breakdown", [band(62, 32), text("Comfort 100   Rules 100   Fuel 100   Score 100", 26, SAND, font="bold")]),
        # Room for two lines: a rough drive has a long list.
        obj("Detail", [band(98, 56), text("3 harsh brakes, 1 fast corner, 1 jolt, 9 kerb bumps, 2 red lights, "
                                          "5 contacts, 2 s on the wrong side", 22, KHAKI)]),
    ], active=False))
    return dialogs


C = "Canvas"
H = C + "/Hud"
# The room the phone layout needs (canvas units): the HUD grows with the UI scale as far as it keeps it.
HUD_ROOM = (1024, 576)
# The driving controls, hidden while the bus stands at a stop; the rest of the HUD stays up.
K = H + "/Controls"


MI = H + "/Mirrors"
# The mirror views' render textures (game/camera/MirrorViews.h): left, right, the roof's back
# edge (the interior mirror and the chase view's strip), the rear camera.
MIRROR_TEXTURES = {"Left": 11, "Right": 12, "Interior": 13, "Strip": 13, "Rear": 14}


def area(x0, x1, y0, y1):
    """A rectangle between anchored edges, y up: each edge is (anchor fraction, canvas units from it)."""
    return {"type": "RectTransform", "anchorMin": [x0[0], y0[0]], "anchorMax": [x1[0], y1[0]], "pivot": [0.5, 0.5],
            "anchoredPosition": [(x0[1] + x1[1]) / 2, (y0[1] + y1[1]) / 2], "sizeDelta": [x1[1] - x0[1], y1[1] - y0[1]]}


# Each view's room: the part of the HUD that no control, panel or warning takes on any window at
# any UI scale (tests/game/frontend/ui_scale_test.cpp holds them to it), and the housing's size.
MIRROR_ROOMS = {
    # Left of the cockpit: under the cash, over the steering buttons or the wheel.
    "Left": (area((0, 20), (0, 180), (0, 278), (1, -180)), (140, 180)),
    # Right of the cockpit: under the map button, over the brake, between the gear and the camera.
    "Right": (area((1, -315), (1, -160), (0, 193), (1, -296)), (140, 180)),
    # High in the middle of the windscreen, between the indicators: the road ahead stays clear.
    "Interior": (area((0.5, -70), (0.5, 70), (1, -154), (1, -106)), (140, 48)),
    # Top left under the cash, over the town beside the road, never over the road ahead, where the
    # next turn's arrows lie, nor over the warnings.
    "Strip": (area((0, 20), (0.5, -216), (1, -262), (1, -180)), (400, 80)),
    # Over the speedometer, under the warnings, clear of the steering controls, the gear and the
    # wing mirrors.
    "Rear": (area((0, 278), (1, -426), (0, 193), (1, -250)), (400, 224)),
}


def mirror_frame(name, colour=DARK):
    """A view behind the bus in its room: a dark housing round its picture, shown turned left for
    right, at the top of the room; where the room is smaller than the housing (a large UI scale on a
    small window) the housing is drawn smaller, whole."""
    room, size = MIRROR_ROOMS[name]
    room["minimumContent"] = list(size)
    view = obj("View", [rect(stretch=((0, 0), (1, 1), (6, 6), (6, 6))),
                        image((1, 1, 1, 1), "white", renderTarget=MIRROR_TEXTURES[name], mirrored=True,
                              raycastTarget=False)])
    housing = obj("Frame", [rect((0.5, 1), (0, 0), size, pivot=(0.5, 1)), image(colour, "rounded", raycastTarget=False)],
                  [view])
    return obj(name, [room], [housing], active=False)


def mirrors():
    """The views behind the bus, under the rest of the HUD: the wing and interior mirrors of the
    cockpit, the chase view's strip, and the rear view that takes the strip's or the interior
    mirror's turn while the bus reverses."""
    return obj("Mirrors", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))], [
        mirror_frame("Left"), mirror_frame("Right"), mirror_frame("Interior"), mirror_frame("Strip"),
        mirror_frame("Rear", colour=(0.55, 0.42, 0.08, 0.95))])


def hud():
    kids = [mirrors()]
    # Top left: pause, and the cash under it.
    kids.append(icon_button(H + "/Pause", "Pause", "pause", (0, 1), (60, -60), (84, 84),
                            click=[bind("PauseButtonClicked", H + "/Pause")]))
    kids.append(obj("Cash", [rect((0, 1), (128, -142), (220, 60)), image(DARK, "rounded")],
                    [obj("Coin", [rect((0, 0.5), (32, 0), (40, 40)), image(AMBER, "circle", raycastTarget=False)]),
                     obj("Value", [rect(stretch=((0, 0), (1, 1), (60, 0), (14, 0))), text("0", 30, SAND, "left", font="bold")])]))
    # Top centre: the fuel bar in its sliding panel.
    kids.append(obj("FuelPanel", [rect((0.5, 1), (0, -52), (460, 76)), image(DARK, "rounded"),
                                  {"type": "Animator", "controller": {
                                      "default": "shown",
                                      "parameters": {"open": False, "close": False},
                                      "states": [{"name": "shown", "length": 0.5, "loop": False},
                                                 {"name": "opening", "length": 0.5, "loop": False},
                                                 {"name": "closing", "length": 0.5, "loop": False}],
                                      "transitions": [{"from": "any", "to": "opening", "when": {"open": True}, "fade": 0.1},
                                                      {"from": "any", "to": "closing", "when": {"close": True}, "fade": 0.1}]}}],
                    # Low fuel shows by the pump blinking, not by colour alone.
                    [obj("FuelIcon", [rect((0, 0.5), (34, 0), (44, 44)), image(AMBER, "fuel", raycastTarget=False),
                                      {"type": "FuelWarningBlink", "timer": "Timer", "icon": H + "/FuelPanel/FuelIcon"}]),
                     obj("TimeBar", [rect((0.5, 0.5), (-10, 0), (260, 28)), image((0.2, 0.2, 0.18, 1), "rounded"),
                                     {"type": "Slider", "minValue": 0, "maxValue": 120, "value": 120,
                                      "interactable": False, "fillRect": H + "/FuelPanel/TimeBar/Fill"}],
                         [obj("Fill", [rect(stretch=((0, 0), (1, 1), (3, 3), (3, 3))), image(GREEN, "rounded", raycastTarget=False)])]),
                     obj("Percent", [rect((1, 0.5), (-50, 8), (100, 36)), text("100%", 26, GREEN, font="bold")]),
                     obj("Seconds", [rect((1, 0.5), (-50, -20), (100, 20)), text("", 16, SAND)])]))
    # Top right: the minimap and, under it, the camera button.
    # The map covers the frame's centre cell: leave it out rather than blend it for nothing.
    kids.append(obj("MiniMap", [rect((1, 1), (-130, -130), (230, 230)),
                                image((0.1, 0.12, 0.1, 0.9), "rounded", fillCenter=False)],
                    [obj("Map", [rect(stretch=((0, 0), (1, 1), (8, 8), (8, 8))), image((1, 1, 1, 1), "white", renderTarget=1, raycastTarget=False)]),
                     dict(obj("BusMarker", [rect((0.5, 0.5), (0, 0), (26, 26)), image(AMBER, "arrow-right", raycastTarget=False)]), rotation=[0, 0, 90])]))
    kids.append(obj("MapButton", [rect((1, 1), (-175, -268), (130, 40)), image(DARK, "rounded"),
                                  button(click=[bind("zoom", target="MapManager", comp="MapManager")])],
                    [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("MAP", 22, SAND, font="bold")])]))
    controls = []
    controls.append(icon_button(K + "/Camera", "Camera", "camera", (1, 1), (-60, -295), (84, 84),
                            click=[bind("CamBtnClick", target="Cameras", comp="CameraController")],
                            down=[bind("CameraSwitchPressed", K + "/Camera")],
                            up=[bind("CameraSwitchReleased", K + "/Camera")]))
    # The horn and the radio top left beside the pause button, the indicators and hazard under the
    # fuel panel, the cockpit's interior mirror between the indicators and the hazard beside them
    # (the arrow board at the next junction shows between and beside them). Anchored to the
    # corners, so a larger UI scale keeps them apart and the right wing mirror has its room.
    controls.append(icon_button(K + "/Horn", "Horn", "horn", (0, 1), (150, -60), (80, 80),
                            down=[bind("HornBtnClick", K + "/Horn")], up=[bind("HornBtnOff", K + "/Horn")]))
    controls.append(icon_button(K + "/Radio", "Radio", "radio", (0, 1), (228, -60), (60, 60),
                            click=[bind("radiobtn")]))
    signals = obj("Signals", [rect((0.5, 1), (0, -130), (428, 70))], [
        icon_button(K + "/Signals/Left", "Left", "indicator-left", (0.5, 0.5), (-110, 0), (64, 64),
                    click=[bind("leftSignal", K + "/Signals/Left")],
                    extra_children=[obj("Lit", [rect(stretch=((0, 0), (1, 1), (10, 10), (10, 10))), image(AMBER, "indicator-left", raycastTarget=False)], active=False)]),
        icon_button(K + "/Signals/Hazard", "Hazard", "hazard", (0.5, 0.5), (182, 0), (64, 64),
                    click=[bind("ParkingSignal", K + "/Signals/Hazard")],
                    extra_children=[obj("Lit", [rect(stretch=((0, 0), (1, 1), (10, 10), (10, 10))), image(RED, "hazard", raycastTarget=False)], active=False)]),
        icon_button(K + "/Signals/Right", "Right", "indicator-right", (0.5, 0.5), (110, 0), (64, 64),
                    click=[bind("rightSignal", K + "/Signals/Right")],
                    extra_children=[obj("Lit", [rect(stretch=((0, 0), (1, 1), (10, 10), (10, 10))), image(AMBER, "indicator-right", raycastTarget=False)], active=False)])])
    controls.append(signals)
    # The door button appears at a bay.
    kids.append(icon_button(H + "/Door", "Door", "door", (0.5, 0.5), (0, -20), (110, 110),
                            click=[bind("BusDoor")], color=AMBER, active=False, label="OPEN DOOR"))
    # Bottom centre: the speedometer.
    # Left of centre, so the bus in the chase view stays clear.
    kids.append(obj("Speedometer", [rect((0, 0), (470, 84), (160, 160)), image(DARK, "circle", raycastTarget=False)],
                    [obj("Dial", [rect(stretch=((0, 0), (1, 1), (8, 8), (8, 8))), image((0.85, 0.8, 0.6, 0.6), "ring", raycastTarget=False)]),
                     # The speedometer turns "Needle" about the dial's centre; the hand inside it rests at 0 km/h.
                     obj("Needle", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))],
                         [dict(obj("Hand", [rect((0.5, 0.5), (0, 0), (6, 66), pivot=(0.5, 0.0)), image(RED, "white", raycastTarget=False)]),
                               rotation=[0, 0, 100])]),
                     obj("Hub", [rect((0.5, 0.5), (0, 0), (16, 16)), image(RED, "circle", raycastTarget=False)]),
                     obj("Speed", [rect((0.5, 0.5), (0, -38), (100, 40)), text("0", 34, SAND, font="bold")]),
                     obj("Unit", [rect((0.5, 0.5), (0, -64), (100, 20)), text("km/h", 16, SAND)])]))
    # Bottom left: steering buttons or the wheel.
    controls.append(obj("SteerButtons", [rect((0, 0), (200, 110), (360, 150))], [
        icon_button(K + "/SteerButtons/Left", "Left", "arrow-left", (0, 0.5), (75, 0), (140, 140),
                    down=[bind("SteerBtn", -1.0), bind("LeftButtonPressed", K + "/SteerButtons/Left")],
                    up=[bind("SteerBtn", 0.0), bind("LeftButtonReleased", K + "/SteerButtons/Left")]),
        icon_button(K + "/SteerButtons/Right", "Right", "arrow-right", (1, 0.5), (-75, 0), (140, 140),
                    down=[bind("SteerBtn", 1.0), bind("RightButtonPressed", K + "/SteerButtons/Right")],
                    up=[bind("SteerBtn", 0.0), bind("RightButtonReleased", K + "/SteerButtons/Right")])], active=False))
    controls.append(obj("SteeringWheel", [rect((0, 0), (150, 150), (240, 240))], [
        obj("Wheel", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), image(KHAKI, "wheel"),
                      {"type": "SteeringWheel", "UI_Element": K + "/SteeringWheel/Wheel"}])], active=False))
    # Bottom right: pedals, hand brake and the gear selector.
    controls.append(obj("Race", [rect((1, 0), (-90, 130), (120, 210)), image(KHAKI, "pedal"),
                             button(down=[bind("RaceButtonPressed")], up=[bind("RaceButtonReleased")])]))
    controls.append(obj("Brake", [rect((1, 0), (-235, 105), (120, 160)), image((0.75, 0.65, 0.45, 1), "pedal"),
                              button(down=[bind("ReverseButtonPressed")], up=[bind("ReverseButtonReleased")])]))
    controls.append(obj("FakeBrake", [rect((1, 0), (-235, 105), (120, 160)), image((0.75, 0.65, 0.45, 1), "pedal"),
                                  button(down=[bind("ReverseButtonPressed")], up=[bind("ReverseButtonReleased")])], active=False))
    controls.append(icon_button(K + "/HandBrake", "HandBrake", "handbrake", (1, 0), (-370, 80), (96, 96),
                            down=[bind("BreakButtonPressed")], up=[bind("BreakButtonReleased")]))
    gear = K + "/Gear"
    controls.append(obj("Gear", [rect((1, 0), (-370, 210), (96, 200)), image(DARK, "rounded")], [
        # The lit face shows the engaged gear; the dim face of the other slot engages that one.
        obj("Drive", [rect((0.5, 1), (0, -50), (80, 80)), image(GREEN, "rounded")],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("D", 40, SAND, font="bold")])]),
        obj("Reverse", [rect((0.5, 0), (0, 50), (80, 80)), image(RED, "rounded")],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("R", 40, SAND, font="bold")])], active=False),
        obj("DriveActive", [rect((0.5, 1), (0, -50), (80, 80)), image((0.25, 0.3, 0.2, 1), "rounded"),
                            button(click=[bind("DriveGearActivePress", gear + "/DriveActive")])],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("D", 32, (0.6, 0.6, 0.5, 1))])], active=False),
        obj("ReverseActive", [rect((0.5, 0), (0, 50), (80, 80)), image((0.25, 0.3, 0.2, 1), "rounded"),
                              button(click=[bind("ReverseActivePress", gear + "/ReverseActive")])],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("R", 32, (0.6, 0.6, 0.5, 1))])])]))
    kids.append(obj("Controls", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))], controls))
    kids.append(obj("Fps", [rect((0, 0), (80, 16), (160, 24)), text("", 14, (1, 1, 1, 0.6), "left")]))
    # Shown for a moment when the reset key is pressed while the bus is neither tipped nor stuck.
    kids.append(obj("ResetNotice", [rect(*WARNING_AT),
                                    text("RESET WORKS WHEN THE BUS IS TIPPED OVER OR STUCK", 20, SAND, font="bold")],
                    active=False))
    # The phone layout needs 1024x576 canvas units: it grows to 125 % and stays there at 150 % (the
    # dialogs over it grow in full).
    hud_rect = rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))
    hud_rect["minimumContent"] = list(HUD_ROOM)
    return unfocusable(obj("Hud", [hud_rect], kids))


def unfocusable(o):
    """The driving HUD's buttons have keys of their own; the arrows steer instead of moving a focus."""
    for c in o.get("components", []):
        if c["type"] == "Button":
            c["focusable"] = False
    for k in o.get("children", []):
        unfocusable(k)
    return o


def canvas():
    dialogs = [
        dialog("ObjectiveDialog", "OBJECTIVE", "Drive to the bus stop, park inside the marked bay and let the soldiers board. "
               "Then take them to the next stop before the fuel runs out.",
               [("OK", [bind("objectiveok")], GREEN)], active=False),
        dialog("ControlDialog", "CHOOSE CONTROLS", "How do you want to steer?",
               [("Tilt", [bind("TiltControl")], OLIVE[:3] + (1,)), ("Wheel", [bind("SteeringControl")], OLIVE[:3] + (1,)),
                ("Buttons", [bind("ButtonControl")], OLIVE[:3] + (1,))], focus="Buttons"),
        dialog("PauseDialog", "PAUSED", "",
               [("Resume", [bind("ResumeButtonClicked", C + "/PauseDialog")], GREEN),
                ("Restart", [bind("RestartButtonClicked", C + "/PauseDialog")], OLIVE[:3] + (1,)),
                ("Main Menu", [bind("MainMenuClicked", C + "/PauseDialog")], RED)]),
        dialog("FuelDialog", "LOW FUEL", "Watch a short video to fill the tank?",
               [("Watch Video", [bind("FuelWatchVideo")], GREEN), ("No Thanks", [bind("FuelDialogeNo")], RED)]),
        dialog("LevelComplete", "LEVEL COMPLETE", "Well driven, soldier! +3000 cash",
               [("Next", [bind("NextLevelButtonClicked", C + "/LevelComplete")], GREEN),
                ("Restart", [bind("LevelCompleteRestart", C + "/LevelComplete")], OLIVE[:3] + (1,)),
                ("Main Menu", [bind("MainMenuClicked", C + "/LevelComplete")], RED),
                ("Replay", [bind("ReplayButtonClicked", C + "/LevelComplete")], KHAKI_DARK)]),
        dialog("LevelFailed", "LEVEL FAILED", "Mission failed. Try again?",
               [("Restart", [bind("RestartButtonClicked", C + "/LevelFailed")], GREEN),
                ("Main Menu", [bind("MainMenuClicked", C + "/LevelFailed")], RED),
                ("Replay", [bind("ReplayButtonClicked", C + "/LevelFailed")], KHAKI_DARK)]),
        dialog("RateUs", "ENJOYING THE GAME?", "Tell us what you think.",
               [("I Like It", [bind("RateUs_IlikeIt")], GREEN), ("Not Now", [bind("RateUs_NotNow")], RED)]),
    ]
    add_score_block(dialogs)
    fit_dialogs(dialogs)
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                           "screenMatchMode": "expand"}],
               [hud()] + mission_hud() + full_map() + dialogs)


def full_map():
    """Over the full-screen map: the bus's arrow at the centre, a hint and the close button."""
    return [
        obj("MapHint", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))], [
            obj("Banner", [rect((0.5, 1), (0, -40), (640, 50)), image(DARK, "rounded", raycastTarget=False)],
                [obj("Label", [rect(stretch=((0, 0), (1, 1), (10, 0), (10, 0))),
                               text("MAP  -  your bus is the arrow, the line leads to your stop", 20, SAND, font="bold")])]),
            dict(obj("BusArrow", [rect((0.5, 0.5), (0, 0), (44, 44)), image(AMBER, "arrow-right", raycastTarget=False)]),
                 rotation=[0, 0, 90])], active=False),
        icon_button(C + "/MapClose", "MapClose", "close", (1, 1), (-60, -60), (84, 84),
                    click=[bind("Cancle", target="MapManager", comp="MapManager")], active=False, label="CLOSE"),
    ]


# The warnings' place: under the indicators, over the rear view, in the middle where the eye is.
WARNING_AT = ((0.5, 1), (0, -207), (400, 70))


def scaled_as_hud(name, children, active=False):
    """A canvas-wide holder that lays its children out in the HUD's room, so that they grow with the
    UI scale exactly as the HUD around them does and keep their places beside it."""
    holder = rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))
    holder["minimumContent"] = list(HUD_ROOM)
    return obj(name, [holder], children, active=active)


def mission_hud():
    """The bus mission's HUD, beside the driving controls (which it hides during a stop)."""
    (anchor, (x, y), (w, h)) = WARNING_AT
    bar = ((0.5, 1), (x, y + (h - 34) / 2), (w, 34))
    return [
        # The bar fills from the left while the bus stands in a bay; the dark track shows how far
        # the fill has to go.
        scaled_as_hud("ParkingBar", [
            obj("Track", [rect(*bar), image(DARK, "rounded", raycastTarget=False)]),
            obj("Fill", [rect(bar[0], bar[1], (w - 8, 26)),
                         image(GREEN, "white", fillMethod="horizontal", fillAmount=0, raycastTarget=False)]),
            obj("Label", [rect(*bar), text("PARKING", 22, SAND, font="bold")])]),
        scaled_as_hud("TurnAround", [
            obj("Panel", [rect(*WARNING_AT), image((0.55, 0.12, 0.08, 0.9), "rounded", raycastTarget=False)],
                [obj("Label", [rect(stretch=((0, 0), (1, 1), (12, 0), (12, 0))),
                               text("WRONG WAY! Turn around and enter the bay facing the arrow", 20, SAND, font="bold")])])]),
        scaled_as_hud("WarningText", [
            obj("Label", [rect(*WARNING_AT),
                          text("You hit a person! Drive with care around people.", 24, (1, 0.35, 0.25, 1), font="bold")])]),
        obj("SpeedUpPassengers", [rect((1, 0), (-120, 120), (200, 70)), image(OLIVE, "rounded"),
                                  button(click=[bind("FastForward", 2.0)])],
            [obj("Label", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0))), text("HURRY UP >>", 22, SAND, font="bold")])],
            active=False),
    ]


def keyboard():
    """The keys that press the HUD's buttons; an entry with an action takes the player's keys for it
    (Settings, Controls), the others keep their key. The door has no key: it opens by itself at a
    bay."""
    table = [("Up", K + "/Race", "accelerate"), ("Down", K + "/Brake", "brake"), ("Down", K + "/FakeBrake", "brake"),
             ("Left", K + "/SteerButtons/Left", "steerLeft"), ("Right", K + "/SteerButtons/Right", "steerRight"),
             ("Space", K + "/HandBrake", "handBrake"), ("H", K + "/Horn", "horn"),
             ("Q", K + "/Signals/Left", "indicatorLeft"), ("E", K + "/Signals/Right", "indicatorRight"),
             ("X", K + "/Signals/Hazard", "hazard"), ("R", K + "/Radio", "radio"),
             ("C", K + "/Camera", "camera"), ("M", H + "/MapButton", "map"), ("M", C + "/MapClose", "map"),
             ("G", K + "/Gear/DriveActive", "gear"), ("G", K + "/Gear/ReverseActive", "gear"),
             ("1", C + "/ControlDialog/Panel/Tilt", ""), ("2", C + "/ControlDialog/Panel/Wheel", ""),
             ("3", C + "/ControlDialog/Panel/Buttons", "")]
    return {"type": "KeyboardControls", "keys": [k for k, _, _ in table], "buttons": [b for _, b, _ in table],
            "actions": [a for _, _, a in table]}


def scene():
    gc = {"type": "GameControl",
          "originalBreak": K + "/Brake", "fakeBreak": K + "/FakeBrake",
          "gearDrive": K + "/Gear/Drive", "gearReverse": K + "/Gear/Reverse",
          "gearDriveActive": K + "/Gear/DriveActive", "gearReverseActive": K + "/Gear/ReverseActive",
          "HandBreak": K + "/HandBrake", "controldialoge": C + "/ControlDialog",
          "steercontrols": K + "/SteerButtons", "steerWheelUI": K + "/SteeringWheel", "sound": "SoundManager",
          "leftSignalActiveBtn": K + "/Signals/Left/Lit", "rightSignalActiveBtn": K + "/Signals/Right/Lit",
          "parkingSignalActiveBtn": K + "/Signals/Hazard/Lit", "busdoorbtn": H + "/Door",
          "vehicleUiControls": H, "timersScript": "Timer", "directionalLight": "Sun",
          "pauseDialoge": C + "/PauseDialog", "ObjectiveDialoge": C + "/ObjectiveDialog",
          "fuelDialoge": C + "/FuelDialog", "fuelbar": H + "/FuelPanel", "rateUsDialoge": C + "/RateUs"}
    objects = [
        obj("Constants", [{"type": "Constants"}]),
        obj("SoundManager", [{"type": "SoundManager", "source1": "SoundManager/Music", "source2": "SoundManager/Effects",
                              "buttonclick": "click", "HornSoundclip": "horn", "blinksound": "tick",
                              "radiosounds": ["radio1", "radio2", "radio3"], "busdoorOpen": "door",
                              "walkieTalkieSound": "radiocall"}],
            [obj("Music", [{"type": "AudioSource", "volume": 0.6}]),
             obj("Effects", [{"type": "AudioSource", "loop": True}])]),
        obj("GameControl", [gc, keyboard()]),
        obj("GameComplete", [{"type": "GameCompleteScript", "LevelCompDialog": C + "/LevelComplete",
                              "LevelFailDialog": C + "/LevelFailed", "sound": "SoundManager",
                              "LevelCompText": C + "/LevelComplete/Panel/Body",
                              "LevelFailText": C + "/LevelFailed/Panel/Body", "timersScript": "Timer",
                              "LevelCompScore": C + "/LevelComplete/Panel/Score"}]),
        obj("Timer", [{"type": "TimeerScript", "gamecond": "GameComplete", "timebar": H + "/FuelPanel/TimeBar",
                       "percentgText": H + "/FuelPanel/Percent", "FuelShortDialoge": C + "/FuelDialog",
                       "seconds": H + "/FuelPanel/Seconds", "levelsMin": []}]),
        # The bus mission dims the sun inside rain through these parameters.
        # From above, at an angle: the ground takes the sunlight and the shadows fall beside things.
        dict({"name": "Sun", "rotation": [40, -30, 0]}, **obj("Sun", [{"type": "Light", "intensity": 0.7, "shadows": True},
                    {"type": "Animator", "controller": {
                        "default": "light", "parameters": {"islight": True, "isdim": False},
                        "states": [{"name": "light"}, {"name": "dim"}],
                        "transitions": [{"from": "light", "to": "dim", "when": {"isdim": True}},
                                        {"from": "dim", "to": "light", "when": {"islight": True}}]}},
                    {"type": "SunDimmer"}])),
        obj("Sky", [{"type": "RenderSettings"}]),
        obj("Cameras", [{"type": "CameraController", "smooth": "Cameras/FollowCamera"}],
            # The chase view leaves out layer 8, the minimap's route line, and layer 9, the rear
            # view's guide lines.
            [obj("FollowCamera", [{"type": "Camera", "fieldOfView": 55, "nearClip": 0.3, "farClip": 900, "cullingMask": -769},
                                  {"type": "SmoothFollow1", "distance": 15, "height": 5},
                                  {"type": "AudioListener"}]),
             obj("MinimapCamera", [{"type": "Camera", "orthographic": True, "orthographicSize": 90, "depth": -1,
                                    "renderTargetId": 1, "renderTargetWidth": 256, "renderTargetHeight": 256, "cullingMask": -513,
                                    "fog": False, "shadows": False, "rain": False},
                                   {"type": "MiniMap", "height": 150}]),
             # The full-screen map, drawn over the driving view while it is open.
             obj("MapCamera", [{"type": "Camera", "orthographic": True, "orthographicSize": 260, "depth": 5, "cullingMask": -513,
                                "clear": "color", "farClip": 900, "fog": False, "shadows": False, "rain": False}],
                 active=False)]),
        obj("MapManager", [{"type": "MapManager", "mapCamera": "Cameras/MapCamera", "MainCamera": "Cameras/FollowCamera",
                            "MiniMapCanvas": H + "/MiniMap", "CancelBtn": C + "/MapClose", "mainCanvas": H,
                            "mapHint": C + "/MapHint"}]),
        obj("HudText", [{"type": "FPSDisplay", "fpsText": H + "/Fps"}]),
        obj("MirrorViews", [{"type": "MirrorViews", "cameras": "Cameras", "controls": "GameControl",
                             "leftMirror": MI + "/Left", "rightMirror": MI + "/Right",
                             "interiorMirror": MI + "/Interior", "mirrorStrip": MI + "/Strip",
                             "rearView": MI + "/Rear"}]),
        canvas(),
        obj("LevelManager", [{"type": "LevelManager", "objectivedialoge": C + "/ObjectiveDialog",
                              "cashtext": H + "/Cash/Value"}]),
        obj("Levels"),
        obj("GPS", [{"type": "GPSSystem", "LineRenderer": "GPS", "mask": 0},
                    {"type": "LineRenderer", "flat": True, "startWidth": 5, "endWidth": 5, "lift": 0.3,
                     "color": [0.15, 0.55, 1, 1], "layer": 8}]),
        # The turns ahead on the road itself and the marker over the next bay, from the line's corners;
        # the palette recolours the line and the bay markers for colour-blind players.
        obj("RouteArrows", [{"type": "RouteArrows", "gps": "GPS"}, {"type": "RoutePalette", "gps": "GPS"}]),
        obj("VehicleManager", [{"type": "VehicleManager", "levels": "Levels", "campos": "Cameras",
                                "controls": "GameControl", "miniMap": "Cameras/MinimapCamera"}]),
    ]
    return {"name": "gameplay", "objects": objects}


if __name__ == "__main__":
    out = os.path.join(generated.out_dir(), "scenes", "gameplay.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(generated.marked(__file__, scene()), f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(out))
