#!/usr/bin/env python3
"""Fails when a text a player reads is written outside the catalogues (po/*.po).

  - content/**/*.json: a Text's "text" holding a letter (labels name their text by "key"; numbers
    and formats such as "{0} / {1}" may stand in the layout), and a "key" no catalogue has;
  - content/**/*.svg: a <text> element, unless it is a name the same in every language, marked
    class="name" (the wordmark, the Oji and Oba lettering);
  - engine/, game/, platform/, cli/ (.h, .cpp): a string literal with a non-ASCII character, or a
    literal holding a letter handed straight to SetText. The diagnostic log (App::Log, Log::) is no
    player's text, and a line marked "i18n: not shown" holds a value no screen shows.
Every offence is reported as file:line, so one run lists all of them.

  check_texts.py [ROOT]       check the tree at ROOT (default: the repository)
  check_texts.py --self-test  check that planted offences in a scratch tree are caught
"""
import json
import os
import re
import sys
import tempfile
import unicodedata

CODE_DIRS = ("engine", "game", "platform", "cli")
EXEMPT = ("App::Log(", "Log::Write(", "Log::Error(", "i18n: not shown")


def has_letter(s):
    return any(unicodedata.category(c).startswith("L") for c in s)


def catalogue_keys(root):
    keys = set()
    po = os.path.join(root, "po")
    for name in sorted(os.listdir(po)) if os.path.isdir(po) else []:
        if name.endswith(".po"):
            with open(os.path.join(po, name), encoding="utf-8") as f:
                keys |= set(re.findall(r'^msgid "(.+)"$', f.read(), re.M))
    return keys


def literals(line, state):
    """The string literals of a line of C++, past comments; state carries a /* */ across lines."""
    out, i, n = [], 0, len(line)
    while i < n:
        if state["block"]:
            end = line.find("*/", i)
            if end < 0:
                return out
            state["block"], i = False, end + 2
            continue
        if line.startswith("//", i):
            break
        if line.startswith("/*", i):
            state["block"], i = True, i + 2
            continue
        c = line[i]
        if c == "'":
            m = re.match(r"'(\\.|[^'\\])*'", line[i:])
            i += m.end() if m else 1
            continue
        if c == '"':
            m = re.match(r'"((?:\\.|[^"\\])*)"', line[i:])
            if not m:
                break
            out.append((i, m.group(1)))
            i += m.end()
            continue
        i += 1
    return out


def offences(root):
    found = []
    keys = catalogue_keys(root)
    content = os.path.join(root, "content")
    for folder, _, files in os.walk(content):
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
            if name.endswith(".json"):
                for number, line in enumerate(lines, 1):
                    for m in re.finditer(r'"text":\s*"((?:\\.|[^"\\])*)"', line):
                        if has_letter(json.loads('"' + m.group(1) + '"')):
                            found.append(f'{rel}:{number}: a label\'s words in a template: "{m.group(1)}" (give it a "key")')
                    for m in re.finditer(r'"key":\s*"([^"]*)"', line):
                        if m.group(1) not in keys:
                            found.append(f'{rel}:{number}: no catalogue has the key "{m.group(1)}"')
            elif name.endswith(".svg"):
                for number, line in enumerate(lines, 1):
                    for m in re.finditer(r"<text\b[^>]*>", line):
                        if 'class="name"' not in m.group(0):
                            found.append(f"{rel}:{number}: words drawn into a picture (make them a label)")
    for top in CODE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                state = {"block": False}
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        lits = literals(line, state)
                        if any(e in line for e in EXEMPT):
                            continue
                        for at, text in lits:
                            if any(ord(c) > 127 for c in text):
                                found.append(f'{rel}:{number}: a text outside the catalogues: "{text}"')
                            elif has_letter(text) and re.search(r"SetText\(\s*(std::string\()?$", line[:at]):
                                found.append(f'{rel}:{number}: a label set to words in code: "{text}"')
    return sorted(found)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        files = {
            "po/en.po": 'msgid ""\nmsgstr ""\n\nmsgid "home.start"\nmsgstr "START"\n',
            "content/Prefab/A.json": '{ "type": "Text", "text": "せってい" }\n{ "type": "Text", "text": "{0} / {1}" }\n'
                                     '{ "type": "Text", "key": "home.start" }\n{ "type": "Text", "key": "home.gone" }\n',
            "content/Sprite/B.svg": '<svg>\n<text x="1">START</text>\n<text class="name" x="1">Oji</text>\n</svg>\n',
            "game/C.cpp": 'void f() {\n  label->SetText("Hello");\n  label->SetText(std::to_string(3));\n'
                          '  auto s = "ようこそ"; // "コメント"\n  App::Log("ログ");\n  /* "ブロック" */ int x = 0;\n'
                          '  const char* w = "日"; // i18n: not shown\n  url = "https://x.test/";\n}\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        got = [line.split(": ")[0] for line in offences(root)]
        want = ["content/Prefab/A.json:1", "content/Prefab/A.json:4", "content/Sprite/B.svg:2", "game/C.cpp:2",
                "game/C.cpp:4"]
        if got != want:
            print(f"self-test failed: found {got}, expected {want}")
            return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    found = offences(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} player-visible text(s) outside the catalogues")
        return 1
    print("every player-visible text comes from the catalogues")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
