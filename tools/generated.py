"""What every content generator (tools/gen_*.py) shares: the folder it writes into and the field
that marks its files as generated.

Each generator takes the content folder to write into as its one argument (the checkout's
content/ when it is left out) and writes the same paths under it, so tools/check-generated can
regenerate everything into a temporary folder and compare. Each JSON file it writes begins with
the "generatedBy" field; the readers know it and ignore it."""
import os
import sys

KEY = "generatedBy"
CHECKOUT_CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))


def note(script):
    """The field's text: which generator wrote the file, and that a hand edit will not last."""
    return "tools/%s - do not edit: change the generator and run it" % os.path.basename(script)


def marked(script, data):
    """The document with the generatedBy field first."""
    return {KEY: note(script), **data}


def out_dir():
    """The content folder given on the command line, or the checkout's content/."""
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith("-")):
        sys.exit("usage: %s [content-dir]" % os.path.basename(sys.argv[0]))
    return sys.argv[1] if len(sys.argv) == 2 else CHECKOUT_CONTENT
