#!/usr/bin/env python3
"""Writes the five front-end scenes into content/scenes/: start-up, main menu (with its exit and
settings dialogs), mode selection, level selection and the garage. Same look as the gameplay HUD:
olive and khaki panels, rounded buttons, the built-in sprites. The garage's stat bars come from the
"garage" values of content/buses.json, its bus models from the "garage" scene builder.
Run it again after changing the layout here or the buses (it reads the checkout's content/buses.json).

Run: python3 tools/gen_menu_scenes.py [content-dir]"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generated  # noqa: E402
from gen_gameplay_scene import (AMBER, DARK, GREEN, KHAKI, OLIVE, RED, SAND, bind, button, image,  # noqa: E402
                                obj, rect, star_row, text)

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = generated.CHECKOUT_CONTENT
C = "Canvas"
SOLID_OLIVE = OLIVE[:3] + (1,)
BACKDROP = (0.22, 0.26, 0.16, 1)
FULL = ((0, 0), (1, 1), (0, 0), (0, 0))


# The smallest room (canvas units) each screen's layout fits in: the player's UI scale grows a
# screen until its room would be smaller (tests/game/frontend/ui_scale_test.cpp holds them to it).
# The start-up screen grows to 150 % everywhere; the menus keep the 1280x720 they are laid out
# for, except where they fit in less.
ROOMS = {"startup": None, "modeselection": (1070, 600), "levelselection": (1070, 600)}


def canvas(children, screen=None):
    c = {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "screenMatchMode": "expand"}
    room = ROOMS.get(screen, (1280, 720))
    if room:
        c["minimumRoom"] = list(room)
    return obj(C, [c], children)


def fit(rect_transform, room):
    """A full-screen dialog whose panel needs `room`: at a large UI scale it is drawn as large as
    the window allows."""
    rect_transform["minimumContent"] = list(room)
    return rect_transform


def backdrop(name="Backdrop", color=BACKDROP):
    return obj(name, [rect(stretch=FULL), image(color, "white", raycastTarget=False)],
               [obj("Shade", [rect(stretch=((0, 0), (1, 0.45), (0, 0), (0, 0))),
                              image((0.1, 0.12, 0.07, 0.6), "white", raycastTarget=False)])])


def title(t, y=-70, size=56):
    return obj("Title", [rect((0.5, 1), (0, y), (900, 90)), text(t, size, SAND, font="bold")])


def keys(table):
    """Shortcut keys that press the screen's own buttons; the arrows and Return move and press the
    focus."""
    return {"type": "KeyboardControls", "keys": [k for k, _ in table], "buttons": [b for _, b in table]}


def sound_manager():
    return obj("SoundManager", [{"type": "SoundManager", "source1": "SoundManager/Music",
                                 "source2": "SoundManager/Effects", "buttonclick": "click"}],
               [obj("Music", [{"type": "AudioSource", "volume": 0.6}]), obj("Effects", [{"type": "AudioSource"}])])


def label_button(path, label, anchor, pos, size, click=(), down=(), up=(), colour=SOLID_OLIVE, sprite="rounded",
                 icon=None, font_size=30, active=True, children=(), focus=False):
    name = path.rsplit("/", 1)[-1]
    kids = []
    if icon:
        kids.append(obj("Icon", [rect((0, 0.5), (size[1] / 2 + 4, 0), (size[1] - 24, size[1] - 24)),
                                 image(SAND, icon, raycastTarget=False)]))
    kids.append(obj("Label", [rect(stretch=((0, 0), (1, 1), (size[1] if icon else 0, 0), (0, 0))),
                              text(label, font_size, SAND, font="bold")]))
    b = button(click, down, up)
    if focus:
        b["defaultFocus"] = True  # the keyboard and gamepad start here
    return obj(name, [rect(anchor, pos, size), image(colour, sprite), b], kids + list(children), active=active)


def pressed(comp, target, path, handler, release):
    """A button with the press look: `handler(button)` on press, `release(button)` on release."""
    return {"down": [bind(handler, path, target, comp)], "up": [bind(release, path, target, comp)]}


# ------------------------------------------------------------------------------------------------
# 0: start-up

ADS_TEMPLATE = obj("Adsmanager", [
    {"type": "AdNetworkEvents"},
    {"type": "AdsManager", "debugLogEnable": False, "ForceUseGDPRDialoge": False,
     "sdkKey": "gs-local-" + "x" * 77, "rewardedAdUnitId": "rewarded-video", "sceneLoadDelayTime": 2,
     "rateUsLink": "https://play.example.org/store/apps/garrison-shuttle",
     "moreAppsLink": "https://play.example.org/store/apps/dev/garrison-games",
     "PrivacyPloicyURL": "https://garrison-games.example.org/privacy"}])
REVIEW_TEMPLATE = obj("InAppReviewManager", [{"type": "InAppReviewManager", "isEnable": True}])


def startup():
    ui = canvas([
        backdrop(),
        obj("Badge", [rect((0.5, 0.5), (0, 90), (170, 170)), image(KHAKI, "star", raycastTarget=False)]),
        obj("Name", [rect((0.5, 0.5), (0, -40), (820, 90)), text("GARRISON SHUTTLE", 64, SAND, font="bold")]),
        obj("Tagline", [rect((0.5, 0.5), (0, -110), (820, 40)), text("Transport duty starts now", 26, KHAKI)]),
        obj("Loading", [rect((0.5, 0), (0, 70), (400, 40)), text("Loading...", 24, SAND)]),
    ], "startup")
    # The first manager lives in this scene: it starts the advert service and moves on to the menu.
    # "startup" names the screen for the runner's watches.
    return {"name": "startup", "objects": [obj("startup"), ADS_TEMPLATE, ui],
            "templates": {"Adsmanager": ADS_TEMPLATE, "InAppReviewManager": REVIEW_TEMPLATE}}


# ------------------------------------------------------------------------------------------------
# 1: main menu with the exit and settings dialogs

MM = "MainMenu"
MMS = "MainMenuScipt"
GS = "GameSettings"


def mm(handler, arg=None):
    return bind(handler, arg, MM, MMS)


def st(handler):
    return bind(handler, None, MM, GS)


def toggle_row(name, y, label, handler, on_text, off_text, panel="Panel", width=620):
    """A settings row: its button toggles, children On and Off are the two indicators."""
    path = C + "/SettingsDialog/" + panel + "/" + name
    indicator = lambda n, t, colour: obj(n, [rect(stretch=FULL), image(colour, "rounded", raycastTarget=False)],
                                         [obj("Label", [rect(stretch=FULL), text(t, 24, SAND, font="bold")])])
    return obj(name, [rect((0.5, 1), (0, y), (width, 64))], [
        obj("Caption", [rect((0, 0.5), (140, 0), (280, 60)), text(label, 28, SAND, "left")]),
        obj("Toggle", [rect((1, 0.5), (-110, 0), (200, 56)), image(DARK, "rounded"), button([st(handler)])],
            [indicator("On", on_text, GREEN), indicator("Off", off_text, RED)])]), path + "/Toggle"


def cycle_row(name, y, label, handler, panel="Panel", width=620):
    """A settings row whose button steps through its choices; its Value label names the one chosen."""
    path = C + "/SettingsDialog/" + panel + "/" + name
    return obj(name, [rect((0.5, 1), (0, y), (width, 64))], [
        obj("Caption", [rect((0, 0.5), (140, 0), (280, 60)), text(label, 28, SAND, "left")]),
        obj("Toggle", [rect((1, 0.5), (-110, 0), (200, 56)), image(DARK, "rounded"), button([st(handler)])],
            [obj("Value", [rect(stretch=FULL), text("AUTOMATIC", 24, SAND, font="bold")])])]), path + "/Toggle/Value"


def volume_slider(row, handler):
    """A 0..1 loudness slider between a sound row's caption and its on/off switch."""
    path = C + "/SettingsDialog/Panel/" + row + "/Volume"
    return obj("Volume", [rect((0, 0.5), (300, 0), (160, 24)), image((0.2, 0.2, 0.18, 1), "rounded"),
                          {"type": "Slider", "minValue": 0.0, "maxValue": 1.0, "value": 1.0,
                           "fillRect": path + "/Fill", "handleRect": path + "/Handle",
                           "onValueChanged": [st(handler)]}],
               [obj("Fill", [rect(stretch=((0, 0), (1, 1), (3, 3), (3, 3))), image(KHAKI, "rounded", raycastTarget=False)]),
                obj("Handle", [rect((1, 0.5), (0, 0), (34, 34)), image(SAND, "circle", raycastTarget=False)])]), path


def settings_dialog():
    rows, paths = [], {}
    for i, (name, label, handler, on_t, off_t) in enumerate([
            ("Sound", "Sound effects", "soundNext", "ON", "OFF"),
            ("Music", "Music", "MusicNext", "ON", "OFF"),
            ("Transmission", "Gearbox", "TransmissionControl", "AUTOMATIC", "MANUAL"),
            ("Shadows", "Shadows", "ShadowNext", "ON", "OFF")]):
        row, path = toggle_row(name, -120 - i * 70, label, handler, on_t, off_t)
        if name in ("Sound", "Music"):
            slider, paths[name + "Volume"] = volume_slider(name, name + "Volume")
            row["children"].insert(1, slider)
        rows.append(row)
        paths[name] = path
    # The 3D view's resolution: the frame rate's own choice, or fixed steps.
    row, paths["RenderScale"] = cycle_row("RenderScale", -400, "Render scale", "RenderScaleNext")
    rows.append(row)
    tilt = C + "/SettingsDialog/Panel/Tilt/Slider"
    rows.append(obj("Tilt", [rect((0.5, 1), (0, -470), (620, 64))], [
        obj("Caption", [rect((0, 0.5), (140, 0), (280, 60)), text("Tilt sensitivity", 28, SAND, "left")]),
        obj("Slider", [rect((1, 0.5), (-150, 0), (280, 30)), image((0.2, 0.2, 0.18, 1), "rounded"),
                       {"type": "Slider", "minValue": 0.5, "maxValue": 2.0, "value": 1.0,
                        "fillRect": tilt + "/Fill", "handleRect": tilt + "/Handle",
                        "onValueChanged": [st("TiltSensitivity")]}],
            [obj("Fill", [rect(stretch=((0, 0), (1, 1), (3, 3), (3, 3))), image(KHAKI, "rounded", raycastTarget=False)]),
             obj("Handle", [rect((1, 0.5), (0, 0), (40, 40)), image(SAND, "circle", raycastTarget=False)])])]))
    rows.append(label_button(C + "/SettingsDialog/Panel/Controls", "CONTROLS", (0.5, 0), (-130, 55), (220, 64),
                             click=[mm("OpenControls")], colour=DARK))
    rows.append(label_button(C + "/SettingsDialog/Panel/Close", "DONE", (0.5, 0), (130, 55), (220, 64),
                             click=[mm("SettingDialoge_Cancle")], colour=GREEN))
    panel = obj("Panel", [rect((0.5, 0.5), (-275, 0), (720, 650)), image(SOLID_OLIVE, "rounded")],
                [obj("Title", [rect((0.5, 1), (0, -50), (600, 70)), text("SETTINGS", 44, SAND, font="bold")])] + rows)
    aids, aid_paths = aids_panel()
    paths.update(aid_paths)
    dlg = obj("SettingsDialog", [fit(rect(stretch=FULL), (1280, 680)), image((0, 0, 0, 0.55))], [panel, aids],
              active=False)
    return dlg, paths, tilt


def aids_panel():
    """Beside the settings: the driver aids (route arrows on the road, the colour palette of the
    route line and bay markers, the size of the HUD, dialogs and menus)."""
    rows, paths = [], {}
    row, paths["RouteArrows"] = toggle_row("RouteArrows", -120, "Route arrows", "RouteArrowsNext", "ON", "OFF",
                                           panel="Aids", width=480)
    rows.append(row)
    row, paths["Palette"] = cycle_row("Palette", -190, "Route colours", "PaletteNext", panel="Aids", width=480)
    rows.append(row)
    row, paths["UiScale"] = cycle_row("UiScale", -260, "Text and buttons", "UiScaleNext", panel="Aids", width=480)
    rows.append(row)
    rows.append(obj("Hint", [rect((0.5, 1), (0, -360), (460, 110)),
                             text("PROTAN, DEUTAN and TRITAN colours keep the route line and bay markers clear "
                                  "for the three common colour deficiencies.", 20, KHAKI)]))
    # The mirrors, in the cockpit and over the chase view (the rear view shows whenever the bus reverses).
    row, paths["Mirrors"] = toggle_row("Mirrors", -470, "Mirrors", "MirrorsNext", "ON", "OFF", panel="Aids", width=480)
    rows.append(row)
    panel = obj("Aids", [rect((0.5, 0.5), (365, 0), (520, 650)), image(SOLID_OLIVE, "rounded")],
                [obj("Title", [rect((0.5, 1), (0, -50), (500, 70)), text("DRIVER AIDS", 44, SAND, font="bold")])] + rows)
    return panel, paths


# The driving actions in the order of game/state/ControlBindings (row i is action i there).
CONTROL_ACTIONS = ["Accelerator", "Brake, reverse", "Steer left", "Steer right", "Hand brake", "Gear (manual)", "Horn",
                   "Left indicator", "Right indicator", "Hazard lights", "Radio", "Door", "Camera view",
                   "Full-screen map"]
CS = C + "/ControlsScreen"


def controls_screen():
    """Settings, then Controls: each action's key and gamepad fields in two columns; pressing a field
    listens for the new key or button. The labels' texts come from the bindings when it opens."""
    cm = lambda handler, arg=None: bind(handler, arg, CS, "ControlsMenu")
    panel_path = CS + "/Panel"
    field = lambda name, t, pos, size, click, focus=False: label_button(
        panel_path + "/" + name, t, (0.5, 1), pos, size, click=click, colour=DARK, font_size=22, focus=focus)
    kids = [obj("Title", [rect((0.5, 1), (0, -45), (600, 60)), text("CONTROLS", 40, SAND, font="bold")])]
    for col, cx in enumerate((-290, 290)):
        for head, x, w in (("Action", cx - 165, 230), ("Key", cx + 50, 180), ("Gamepad", cx + 215, 130)):
            kids.append(obj("Head%d%s" % (col, head), [rect((0.5, 1), (x, -95), (w, 30)),
                                                        text(head.upper(), 18, KHAKI, font="bold")]))
    keys, pads = [], []
    for i, label in enumerate(CONTROL_ACTIONS):
        cx, y = (-290, 290)[i // 7], -140 - (i % 7) * 62
        row = "Row%d" % i
        kids.append(obj(row + "Label", [rect((0.5, 1), (cx - 165, y), (230, 50)), text(label, 22, SAND, "left")]))
        kids.append(field(row + "Key", "", (cx + 50, y), (180, 50), [cm("ListenKey", float(i))], focus=i == 0))
        kids.append(field(row + "Pad", "", (cx + 215, y), (130, 50), [cm("ListenPad", float(i))]))
        keys.append(panel_path + "/" + row + "Key/Label")
        pads.append(panel_path + "/" + row + "Pad/Label")
    kids.append(obj("Message", [rect((0.5, 0), (0, 125), (1080, 36)), text("", 22, SAND)]))
    kids.append(label_button(panel_path + "/Defaults", "DEFAULTS", (0.5, 0), (-130, 55), (220, 64),
                             click=[cm("Defaults")], colour=DARK))
    kids.append(label_button(panel_path + "/Done", "DONE", (0.5, 0), (130, 55), (220, 64), click=[cm("Close")],
                             colour=GREEN))
    panel = obj("Panel", [rect((0.5, 0.5), (0, 0), (1200, 680)), image(SOLID_OLIVE, "rounded")], kids)
    return obj("ControlsScreen", [fit(rect(stretch=FULL), (1230, 700)), image((0, 0, 0, 0.6)),
                                  {"type": "ControlsMenu", "keyLabels": keys, "padLabels": pads,
                                   "message": panel_path + "/Message"}], [panel], active=False)


def about_screen():
    """From the main menu: the version and the libraries the game is built on, with their licences."""
    path = C + "/AboutScreen/Panel"
    panel = obj("Panel", [rect((0.5, 0.5), (0, 0), (960, 600)), image(SOLID_OLIVE, "rounded")], [
        obj("Title", [rect((0.5, 1), (0, -50), (800, 70)), text("GARRISON SHUTTLE", 44, SAND, font="bold")]),
        obj("Version", [rect((0.5, 1), (0, -105), (800, 36)), text("", 22, KHAKI)]),
        obj("BuiltWith", [rect((0.5, 1), (0, -150), (800, 36)), text("BUILT WITH", 22, SAND, font="bold")]),
        obj("Libraries", [rect((0.5, 1), (0, -320), (820, 300)), text("", 21, SAND, "left")]),
        label_button(path + "/Close", "CLOSE", (0.5, 0), (0, 55), (220, 64), colour=GREEN, focus=True,
                     click=[bind("Close", None, C + "/AboutScreen", "AboutScreen")])])
    return obj("AboutScreen", [fit(rect(stretch=FULL), (1000, 640)), image((0, 0, 0, 0.6)),
                               {"type": "AboutScreen", "version": path + "/Version", "libraries": path + "/Libraries"}],
               [panel], active=False)


def exit_dialog():
    panel = obj("Panel", [rect((0.5, 0.5), (0, 0), (600, 300)), image(SOLID_OLIVE, "rounded")], [
        obj("Title", [rect((0.5, 1), (0, -60), (560, 70)), text("LEAVE THE GARRISON?", 38, SAND, font="bold")]),
        obj("Body", [rect((0.5, 0.5), (0, 10), (540, 50)), text("Do you really want to quit?", 26, SAND)]),
        label_button(C + "/ExitDialog/Panel/Yes", "YES", (0.5, 0), (-120, 60), (200, 70), click=[mm("yesButton")],
                     colour=RED),
        label_button(C + "/ExitDialog/Panel/No", "NO", (0.5, 0), (120, 60), (200, 70), click=[mm("noButton")],
                     colour=GREEN, focus=True)])
    return obj("ExitDialog", [rect(stretch=FULL), image((0, 0, 0, 0.55))], [panel], active=False)


def mainmenu():
    settings, paths, tilt = settings_dialog()
    play = C + "/Menu/Play"
    menu = obj("Menu", [rect((0.5, 0.5), (0, -40), (600, 460))], [
        label_button(play, "PLAY", (0.5, 1), (0, -60), (420, 110), colour=GREEN, icon="play", font_size=48,
                     click=[mm("PlayClicked", play)], up=[mm("buttonUnPress", play)]),
        label_button(C + "/Menu/Settings", "SETTINGS", (0.5, 1), (0, -190), (420, 80), icon="gear",
                     click=[mm("SettngBtn")]),
        label_button(C + "/Menu/RateUs", "RATE US", (0.5, 1), (-110, -290), (200, 70), icon="star",
                     font_size=24, click=[mm("feedBack", C + "/Menu/RateUs")],
                     up=[mm("buttonUnPress", C + "/Menu/RateUs")]),
        label_button(C + "/Menu/MoreApps", "MORE", (0.5, 1), (110, -290), (200, 70), icon="home", font_size=24,
                     click=[mm("MoreApps", C + "/Menu/MoreApps")], up=[mm("buttonUnPress", C + "/Menu/MoreApps")]),
        label_button(C + "/Menu/Exit", "EXIT", (0.5, 1), (0, -385), (420, 70), colour=RED, icon="close",
                     click=[mm("exitButton")])])
    ui = canvas([
        backdrop(),
        title("GARRISON SHUTTLE", -80, 64),
        obj("Subtitle", [rect((0.5, 1), (0, -140), (900, 40)), text("Military transport duty", 26, KHAKI)]),
        menu,
        # The text itself takes the press: the link has no picture behind it.
        obj("Privacy", [rect((0, 0), (120, 30), (220, 40)), dict(text("Privacy policy", 20, KHAKI), raycastTarget=True),
                        button([mm("Privacypolicy")])],
            [obj("Underline", [rect((0.5, 0.5), (0, -13), (140, 2)), image(KHAKI, "white", raycastTarget=False)])]),
        obj("About", [rect((1, 0), (-120, 30), (220, 40)), dict(text("About this game", 20, KHAKI), raycastTarget=True),
                      button([mm("OpenAbout")])],
            [obj("Underline", [rect((0.5, 0.5), (0, -13), (160, 2)), image(KHAKI, "white", raycastTarget=False)])]),
        obj("Splash", [rect(stretch=FULL), image(BACKDROP)], active=False),
        exit_dialog(),
        settings,
        controls_screen(),
        about_screen()])
    sp = lambda name, which: paths[name] + "/" + which
    main = obj(MM, [
        {"type": MMS, "sound": "SoundManager", "splash": C + "/Splash", "exitDialogue": C + "/ExitDialog",
         "SettingDialoge": C + "/SettingsDialog", "controlsScreen": CS, "aboutScreen": C + "/AboutScreen"},
        # On the always-active menu object, so the defaults are written at the first menu visit.
        {"type": GS, "sound": "SoundManager",
         "soundActive": sp("Sound", "On"), "soundInActive": sp("Sound", "Off"),
         "musicActive": sp("Music", "On"), "musicInActive": sp("Music", "Off"),
         "tiltslider": tilt, "Automatic": sp("Transmission", "On"), "Manual": sp("Transmission", "Off"),
         "ShadowOn": sp("Shadows", "On"), "ShadowOff": sp("Shadows", "Off"),
         "soundslider": paths["SoundVolume"], "musicslider": paths["MusicVolume"],
         "RenderScaleValue": paths["RenderScale"],
         "RouteArrowsOn": sp("RouteArrows", "On"), "RouteArrowsOff": sp("RouteArrows", "Off"),
         "PaletteValue": paths["Palette"], "UiScaleValue": paths["UiScale"],
         "MirrorsOn": sp("Mirrors", "On"), "MirrorsOff": sp("Mirrors", "Off")}])
    return {"name": "mainmenu", "objects": [sound_manager(), ui, main]}


# ------------------------------------------------------------------------------------------------
# 2: mode selection

def mode_card(name, label, body, handler, x, sprite):
    path = C + "/" + name
    return obj(name, [rect((0.5, 0.5), (x, 20), (380, 300)), image(SOLID_OLIVE, "rounded"),
                      button([bind(handler, None, "ModeSelection", "ModeSelection")])], [
        # The chosen card wears a ticked badge and a bar along its foot: a shape of its own, never
        # taken for the focus ring's outline.
        obj("Chosen", [rect(stretch=((0, 0), (1, 1), (0, 0), (0, 0)))], [
            obj("Bar", [rect(stretch=((0, 0), (1, 0), (14, 0), (14, -12))), image(AMBER, "rounded", raycastTarget=False)]),
            obj("Badge", [rect((1, 1), (-34, -34), (58, 58)), image(AMBER, "circle", raycastTarget=False)],
                [obj("Tick", [rect((0.5, 0.5), (0, 0), (36, 36)), image(DARK[:3] + (1,), "check", raycastTarget=False)])]),
        ], active=False),
        obj("Icon", [rect((0.5, 1), (0, -90), (110, 110)), image(KHAKI, sprite, raycastTarget=False)]),
        obj("Label", [rect((0.5, 0), (0, 90), (360, 50)), text(label, 36, SAND, font="bold")]),
        obj("Body", [rect((0.5, 0), (0, 40), (340, 40)), text(body, 20, KHAKI)])]), path


def modeselection():
    career, _ = mode_card("Career", "CAREER", "15 missions across the town", "CareerMode", -220, "star")
    free, _ = mode_card("Free", "FREE DRIVE", "No orders, 29 minutes of fuel", "FreeMOde", 220, "wheel")
    ms = lambda h: [bind(h, None, "ModeSelection", "ModeSelection")]
    ui = canvas([
        backdrop(), title("SELECT MODE"), career, free,
        label_button(C + "/Play", "PLAY", (0.5, 0), (0, 80), (320, 90), click=ms("Play"), colour=GREEN, icon="play",
                     font_size=40, focus=True),
        label_button(C + "/Back", "BACK", (0, 1), (110, -60), (180, 70), click=ms("Back"), icon="arrow-left",
                     font_size=26),
        obj("Loading", [rect(stretch=FULL), image((0, 0, 0, 0.8))], [
            obj("Text", [rect((0.5, 0.5), (0, 30), (600, 60)), text("LOADING...", 40, SAND, font="bold")]),
            obj("Bar", [rect((0.5, 0.5), (0, -30), (500, 24)), image(AMBER, "rounded", fillMethod="horizontal",
                                                                     fillAmount=1)])], active=False)], "modeselection")
    return {"name": "modeselection", "objects": [
        sound_manager(), ui,
        obj("ModeSelection", [{"type": "ModeSelection", "sound": "SoundManager", "loading": C + "/Loading",
                               "loadingbar": C + "/Loading/Bar"},
                              {"type": "ModeMarker", "careerMark": C + "/Career/Chosen", "freeMark": C + "/Free/Chosen"},
                              keys([("1", C + "/Career"), ("2", C + "/Free")])])]}


# ------------------------------------------------------------------------------------------------
# 3: level selection

LEVELS = 15


def level_pos(i):
    col, row = i % 5, i // 5
    return ((col - 2) * 180, 120 - row * 150)


def levelselection():
    ls = "LevelSelection"
    lb = lambda h, a=None: bind(h, a, ls, "LevelSelectionScript")
    buttons, locks = [], []
    for i in range(LEVELS):
        n = i + 1
        pick = button([lb("LevelSelect", n)])
        if n == 1:
            pick["defaultFocus"] = True
        buttons.append(obj("Level%d" % n, [rect((0.5, 0.5), level_pos(i), (140, 120)), image(SOLID_OLIVE, "rounded"),
                                           pick],
                           [obj("Number", [rect(stretch=((0, 0), (1, 1), (0, 30), (0, 0))), text(str(n), 48, SAND, font="bold")]),
                            # The level's best: filled stars earned, outlined ones not yet.
                            star_row((0.5, 0), (0, 24), 28, 32)]))
        # Opaque, so the level's own number does not show through; the tile names its level itself.
        locks.append(obj("Lock%d" % n, [rect((0.5, 0.5), level_pos(i), (140, 120)), image((0.24, 0.26, 0.18, 1), "rounded"),
                                        button([lb("LockClicked")])],
                         [obj("Icon", [rect((0.5, 0.5), (0, 12), (56, 56)), image(KHAKI, "lock", raycastTarget=False)]),
                          obj("Number", [rect((0.5, 0), (0, 18), (120, 26)), text(str(n), 22, KHAKI, font="bold")])]))
    back = C + "/Back"
    ui = canvas([
        backdrop(), title("SELECT MISSION"),
        obj("Levels", [rect((0.5, 0.5), (0, -30), (1000, 480))], buttons),
        obj("Locks", [rect((0.5, 0.5), (0, -30), (1000, 480))], locks),
        label_button(back, "BACK", (0, 1), (110, -60), (180, 70), icon="arrow-left", font_size=26,
                     **pressed("LevelSelectionScript", ls, back, "BackClicked", "ButtonReleased")),
        obj("LockDialog", [rect(stretch=FULL), image((0, 0, 0, 0.55))], [
            obj("Panel", [rect((0.5, 0.5), (0, 0), (560, 260)), image(SOLID_OLIVE, "rounded")], [
                obj("Title", [rect((0.5, 1), (0, -50), (500, 60)), text("MISSION LOCKED", 36, SAND, font="bold")]),
                obj("Body", [rect((0.5, 0.5), (0, 15), (500, 60)), text("Complete the mission before it first.", 26, SAND)]),
                label_button(C + "/LockDialog/Panel/OK", "OK", (0.5, 0), (0, 60), (200, 70), colour=GREEN,
                             **pressed("LevelSelectionScript", ls, C + "/LockDialog/Panel/OK", "LockDialogeOkBtn",
                                       "ButtonReleased"))])], active=False),
        obj("VideoWarning", [rect((0.5, 0), (0, 40), (600, 40)), text("No video available right now", 22, AMBER)],
            active=False),
        obj("Loading", [rect(stretch=FULL), image((0, 0, 0, 0.8))], [
            obj("Text", [rect((0.5, 0.5), (0, 30), (600, 60)), text("LOADING...", 40, SAND, font="bold")]),
            obj("Bar", [rect((0.5, 0.5), (0, -30), (500, 24)), image(AMBER, "rounded", fillMethod="horizontal",
                                                                     fillAmount=1)])], active=False)], "levelselection")
    return {"name": "levelselection", "objects": [
        sound_manager(), ui,
        obj(ls, [{"type": "LevelSelectionScript", "levelsLock": C + "/Locks", "Levels": C + "/Levels",
                  "sound": "SoundManager", "lockDialog": C + "/LockDialog", "loading": C + "/Loading",
                  "loadingbar": C + "/Loading/Bar", "videoWarningText": C + "/VideoWarning"},
                 keys([(str(n), C + "/Levels/Level%d" % n) for n in range(1, 10)])])]}


# ------------------------------------------------------------------------------------------------
# 4: the garage

STATS = [("SpeedBar", "SpeedBarValue", "speed", "SPEED"), ("engineBar", "EngineBarValue", "handling", "HANDLING"),
         ("SteerBar", "SteerBarValue", "braking", "BRAKES"), ("Powerbar", "PowerBarValue", "capacity", "CAPACITY")]


def vehicleselection():
    with open(os.path.join(CONTENT, "buses.json")) as f:
        buses = json.load(f)["buses"]
    vs = "Garage"
    vb = lambda h, a=None: bind(h, a, vs, "vehicleSelection")
    bars = []
    for i, (field, _, _, label) in enumerate(STATS):
        bars.append(obj(field, [rect((0.5, 1), (0, -80 - i * 70), (300, 60))], [
            obj("Caption", [rect((0, 1), (0, -12), (300, 24), pivot=(0, 0.5)), text(label, 20, KHAKI, "left")]),
            obj("Track", [rect((0.5, 0), (0, 12), (300, 20)), image((0.2, 0.2, 0.18, 1), "rounded", raycastTarget=False)]),
            obj("Fill", [rect((0.5, 0), (0, 12), (300, 20)), image(AMBER, "rounded", fillMethod="horizontal",
                                                                    fillAmount=0, raycastTarget=False)])]))
    stats = obj("Stats", [rect((0, 0.5), (200, 0), (340, 380)), image(DARK, "rounded")],
                [obj("Title", [rect((0.5, 1), (0, -34), (320, 40)), text(buses[0]["name"].upper(), 22, SAND, font="bold")])]
                + bars)
    prev, nxt, play, back = C + "/Prev", C + "/Next", C + "/Play", C + "/Back"
    arrow = lambda path, sprite, x, handler: obj(path.rsplit("/", 1)[-1], [
        rect((0.5, 0.5), (x, 0), (100, 100)), image((0.12, 0.14, 0.10, 0.75), "circle"),
        button([vb(handler, path)], up=[vb("ButtonReleased", path)])],
        [obj("Icon", [rect(stretch=((0, 0), (1, 1), (18, 18), (18, 18))), image(KHAKI, sprite, raycastTarget=False)])])
    ui = canvas([
        title("GARAGE", -60),
        obj("Cash", [rect((1, 1), (-150, -60), (240, 60)), image(DARK, "rounded")], [
            obj("Coin", [rect((0, 0.5), (32, 0), (40, 40)), image(AMBER, "circle", raycastTarget=False)]),
            obj("Value", [rect(stretch=((0, 0), (1, 1), (60, 0), (14, 0))), text("0", 30, SAND, "left", font="bold")])]),
        stats,
        # The bus stands between the arrows, clear of the stats panel (the camera frames the longest).
        arrow(prev, "arrow-left", -200, "PrevVehicle"),
        arrow(nxt, "arrow-right", 570, "NextVehicle"),
        label_button(play, "DRIVE", (1, 0), (-170, 70), (280, 90), colour=GREEN, icon="play", font_size=40,
                     click=[vb("Play", play)], up=[vb("ButtonReleased", play)], focus=True),
        label_button(back, "BACK", (0, 1), (110, -60), (180, 70), icon="arrow-left", font_size=26,
                     click=[vb("Back", back)], up=[vb("ButtonReleased", back)]),
        label_button(C + "/WatchVideo", "+500", (0, 0), (170, 70), (240, 80), colour=AMBER[:3] + (1,), icon="play",
                     font_size=32, click=[vb("WatchVideo")])])
    comp = {"type": "vehicleSelection", "vehicle": "Garage/Turntable/Vehicles", "cashtext": C + "/Cash/Value",
            "sound": "SoundManager", "rewardedVideoBtn": [C + "/WatchVideo"], "nametext": C + "/Stats/Title",
            "busnames": [b["name"].upper() for b in buses]}
    for field, values, key, _ in STATS:
        comp[field] = C + "/Stats/" + field + "/Fill"
        comp[values] = [b["garage"][key] for b in buses]
    return {"name": "vehicleselection", "objects": [
        sound_manager(),
        # From above, so the showroom floor is lit and the bus's shadow falls on it.
        dict({"name": "Sun", "rotation": [40, -30, 0]}, **obj("Sun", [{"type": "Light", "intensity": 0.8, "shadows": True}])),
        obj("Sky", [{"type": "RenderSettings", "fog": False}]),
        dict(obj("GarageCamera", [{"type": "Camera", "fieldOfView": 40, "nearClip": 0.3, "farClip": 200}]),
             position=[-2.4, 4.4, -18.5], rotation=[10, 0, 0]),
        obj("Floor", [{"type": "MeshRenderer", "primitive": "box", "size": [30, 0.2, 30], "color": [0.3, 0.32, 0.22, 1]}]),
        obj(vs, [comp], [dict(obj("Turntable", [{"type": "Turntable", "degreesPerSecond": 12, "swingDegrees": 22}], [obj("Vehicles")]),
                  rotation=[0, 145, 0])]),  # front three-quarters, door side to the camera
        ui]}


def write(name, scene):
    out = os.path.join(generated.out_dir(), "scenes", name + ".json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(generated.marked(__file__, scene), f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(out))


if __name__ == "__main__":
    write("startup", startup())
    write("mainmenu", mainmenu())
    write("modeselection", modeselection())
    write("levelselection", levelselection())
    write("vehicleselection", vehicleselection())
