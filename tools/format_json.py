#!/usr/bin/env python3
"""Rewrites content JSON in the house layout: two-space indents, and any array or object that fits
on one line (within the width, nested at most two levels) written on one line, so positions,
anchors, sizes and small components read at a glance. Values and key order are kept.

  tools/format_json.py FILE...          rewrite in place
  tools/format_json.py --check FILE...  list the files that would change; exit 1 if any
"""
import json
import sys

WIDTH = 100


def depth(value):
    if isinstance(value, dict):
        return 1 + max((depth(v) for v in value.values()), default=0)
    if isinstance(value, list):
        return 1 + max((depth(v) for v in value), default=0)
    return 0


def one_line(value):
    if isinstance(value, dict) and value:
        return "{ " + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + one_line(v) for k, v in value.items()) + " }"
    if isinstance(value, list) and value:
        return "[" + ", ".join(one_line(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def render(value, indent):
    pad = " " * indent
    if isinstance(value, (dict, list)) and value:
        flat = one_line(value)
        if depth(value) <= 2 and indent + len(flat) <= WIDTH:
            return flat
        inner = " " * (indent + 2)
        if isinstance(value, dict):
            items = [inner + json.dumps(k, ensure_ascii=False) + ": " + render(v, indent + 2) for k, v in value.items()]
            return "{\n" + ",\n".join(items) + "\n" + pad + "}"
        items = [inner + render(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return one_line(value)


def main(argv):
    check = "--check" in argv
    files = [a for a in argv[1:] if a != "--check"]
    changed = []
    for name in files:
        with open(name, encoding="utf-8") as f:
            text = f.read()
        formatted = render(json.loads(text), 0) + "\n"
        if formatted != text:
            changed.append(name)
            if not check:
                with open(name, "w", encoding="utf-8") as f:
                    f.write(formatted)
    for name in changed:
        print(("would reformat " if check else "reformatted ") + name)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
