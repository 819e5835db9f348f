#!/usr/bin/env python3
"""Every picture that teaches the two buttons puts them where the round has them: Oba (a woman) on
the left, Oji (a man) on the right. Reads the round's template and those that show the pair:
how-to page 2 (the buttons), how-to page 1 and Home (the two figures).

  button_sides.py [ROOT]
"""
import json
import os
import sys

# template, (path of the woman's node, path of the man's node) below the template's root
PAIRS = [
    ("Prefab/InGame/InGameMain.json", "BtnOba", "BtnOji"),
    ("Prefab/Dialog/DialogHowTo.json", "Page2/BtnOba", "Page2/BtnOji"),
    ("Prefab/Dialog/DialogHowTo.json", "Page1/Oba", "Page1/Oji"),
    ("Prefab/Home/HomeMain.json", "Obasan", "Ojisan"),
]


def find(node, suffix, path=""):
    here = path + "/" + node.get("name", "")
    if here.endswith("/" + suffix):
        return node
    for child in node.get("children", []):
        got = find(child, suffix, here)
        if got:
            return got
    return None


def x_of(node):
    # Every pair sits in one parent with the same anchors: the anchored x orders them.
    rect = node["rect"]
    return rect.get("anchorMin", [0.5, 0.5])[0], rect.get("pos", [0, 0])[0]


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    failed = []
    for template, woman, man in PAIRS:
        with open(os.path.join(root, "content", template), encoding="utf-8") as f:
            doc = json.load(f)
        w, m = find(doc, woman), find(doc, man)
        if not w or not m:
            failed.append(f"{template}: no {woman if not w else man}")
            continue
        if not x_of(w) < x_of(m):
            failed.append(f"{template}: {woman} at {x_of(w)} is not left of {man} at {x_of(m)}")
    for line in failed:
        print(line)
    if failed:
        return 1
    print(f"{len(PAIRS)} pictures put Oba on the left and Oji on the right")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
