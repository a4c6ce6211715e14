#!/usr/bin/env python3
"""Writes desktop/garrison.6, the manual page, from what `garrison --help` prints (its flags,
watches, script commands and exit statuses), so the two say the same; the install test checks
that they still do. Run: python3 tools/gen_man.py [build/garrison]"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "desktop", "garrison.6")
COLUMN = 25
SECTIONS = {"Flags": "OPTIONS", "Watches": "WATCHES", "Script commands": "SCRIPT COMMANDS",
            "Exit status": "EXIT STATUS"}

HEAD = r""".TH GARRISON 6 "" "Garrison Shuttle @VERSION@" "Games"
.SH NAME
garrison \- drive a military shuttle bus through a garrison town
.SH SYNOPSIS
.B garrison
[\fIFLAG\fR]...
.SH DESCRIPTION
Garrison Shuttle is a single\-player 3D bus\-driving game: take the shuttle bus from stop to stop
through a garrison town, park inside the marked bay, let the soldiers board and bring them to the
next stop before the fuel runs out. Without flags the game opens in a window on the start\-up
screen, then the main menu. With \fB\-\-headless\fR the same game runs without a window, in fixed
frames, for tests, bots and benchmarks. A flag's value follows it or an equals sign
(\fB\-\-seed 3\fR or \fB\-\-seed=3\fR).
"""

TAIL = r""".SH CONTROLS
Up/W accelerate, Down/S brake and reverse, Left/Right or A/D steer, Space hand brake, H horn,
Q/E/X indicators and hazard lights, C camera, M map, Escape pause, F11 or Alt+Return fullscreen.
Settings, then Controls, lists every action with its key and gamepad button and rebinds them.
.SH FILES
.TP
.I $XDG_DATA_HOME/garrison\-shuttle
saves (prefs.db) and analytics (default ~/.local/share/garrison\-shuttle)
.TP
.I $XDG_STATE_HOME/garrison\-shuttle
the log of the last five runs (default ~/.local/state/garrison\-shuttle)
.TP
.I $XDG_CACHE_HOME/garrison\-shuttle
the baked navigation mesh (default ~/.cache/garrison\-shuttle)
.TP
.I $XDG_CONFIG_HOME/garrison\-shuttle
window.json (the window's size and place) and bindings.json (the keys and buttons)
(default ~/.config/garrison\-shuttle)
.PP
\fB\-\-data\-dir\fR \fIDIR\fR keeps all of them in \fIDIR\fR.
"""


def esc(s):
    return s.replace("\\", "\\\\").replace("-", "\\-")


def entries(help_text):
    """(section, usage, text) for each entry of the help's lists."""
    section, items = None, []
    for line in help_text.split("\n"):
        if line.endswith(":") and not line.startswith(" "):
            section = SECTIONS.get(line[:-1].split(" (")[0])
        elif section and line.startswith("  ") and line[2] != " ":
            body = line[2:]
            usage, text = (body[:COLUMN - 2].rstrip(), body[COLUMN - 2:].strip()) if len(body) > COLUMN - 2 and \
                body[COLUMN - 3] == " " else (body.strip(), "")
            items.append([section, usage, text])
        elif section and line.startswith(" " * COLUMN) and items:
            items[-1][2] = (items[-1][2] + " " + line.strip()).strip()
    return items


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "garrison")
    help_text = subprocess.run([binary, "--help"], check=True, capture_output=True, text=True).stdout
    version = subprocess.run([binary, "--version"], check=True, capture_output=True, text=True).stdout.split()[1]
    out = [HEAD.replace("@VERSION@", version)]
    items = entries(help_text)
    for section in SECTIONS.values():
        out.append(".SH " + section + "\n")
        for s, usage, text in items:
            if s == section:
                out.append(".TP\n.B %s\n%s\n" % (esc(usage), esc(text)))
    out.append(TAIL)
    with open(OUT, "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
