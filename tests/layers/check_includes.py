#!/usr/bin/env python3
"""Fails when a layer includes a layer above it.

engine/ is the game-agnostic runtime: it includes nothing from game/, platform/, sdk/ or cli/.
game/ runs on the engine and the sdk stand-ins: it includes nothing from platform/ or cli/.
Their test folders (tests/engine, tests/game) keep to the same rules.
Every offending line is reported as file:line, so one run lists all of them.

  check_includes.py [ROOT]      check the tree at ROOT (default: the repository)
  check_includes.py --self-test check that a planted offence in a scratch tree is caught
"""
import os
import re
import sys
import tempfile

FORBIDDEN = {
    "engine": ("game", "platform", "sdk", "cli"),
    "game": ("platform", "cli"),
    # Each layer's test program links that layer alone (the game's: game and sdk, no platform code).
    "tests/engine": ("game", "platform", "sdk", "cli"),
    "tests/game": ("platform", "cli"),
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".in", ".inl")
# Quoted or angled, with any spacing after the '#'; the first path component is the layer.
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]\s*(?:\./)?([^/">]+)/([^">]*)[">]')


def offences(root):
    found = []
    for layer, banned in FORBIDDEN.items():
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in banned:
                            found.append(f"{rel}:{number}: {layer}/ may not include {m.group(1)}/: {line.strip()}")
    return sorted(found)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        files = {
            "engine/core/A.h": '#include "engine/core/B.h"\n#include <vector>\n',
            "engine/core/Bad.cpp": 'int x;\n#include "game/app/App.h"\n#  include <platform/sdl/SdlWindow.h>\n',
            "engine/core/Sdk.h": '#include "sdk/analytics/Analytics.h"\n#include "cli/Host.h"\n',
            "game/app/Ok.cpp": '#include "engine/core/Engine.h"\n#include "sdk/analytics/Analytics.h"\n',
            "game/app/Bad.h": '#include "platform/audio/OpenAlAudioDevice.h"\n',
            "platform/sdl/Free.cpp": '#include "cli/Host.h"\n',  # platform/ is not checked
            "tests/game/SomeTest.cpp": '#include "game/app/App.h"\n#include "platform/sdl/SdlWindow.h"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        got = [line.split(": ")[0] for line in offences(root)]
        want = ["engine/core/Bad.cpp:2", "engine/core/Bad.cpp:3", "engine/core/Sdk.h:1", "engine/core/Sdk.h:2",
                "game/app/Bad.h:1", "tests/game/SomeTest.cpp:2"]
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
        print(f"{len(found)} include(s) cross a layer boundary")
        return 1
    print("layers: no include crosses a boundary")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
