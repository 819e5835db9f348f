#!/usr/bin/env python3
"""Fails when a layer, or a folder inside a layer, includes something above it.

Between the layers: engine/ is the game-agnostic runtime and includes nothing from game/,
platform/, sdk/ or cli/; game/ runs on the engine and the sdk stand-ins and includes nothing from
platform/ or cli/. Their test folders (tests/engine, tests/game) keep to the same rules.

Inside engine/ and game/: each folder may include its own headers and those of the folders it
builds on, directly or through others, as cmake/layers.txt lists them (the build gives each
folder's library just those include roots; this check says which line is at fault, and also sees
files no build compiles). The order itself must have no cycle.

Every offending line is reported as file:line, so one run lists all of them.

  check_includes.py [ROOT]      check the tree at ROOT (default: the repository)
  check_includes.py --self-test check that planted offences in a scratch tree are caught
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
# The layers whose folders are ordered in cmake/layers.txt.
ORDERED = ("engine", "game")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".in", ".inl")
# Quoted or angled, with any spacing after the '#'; the first path component is the layer, the
# second the folder.
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]\s*(?:\./)?([^/">]+)/([^">]*)[">]')


def read_layers(root):
    """{folder: [folders it builds on]} from cmake/layers.txt, plus the problems with the file."""
    order, problems = {}, []
    path = os.path.join(root, "cmake", "layers.txt")
    if not os.path.exists(path):
        return order, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, deps = line.partition(":")
            if not sep or folder.strip().split("/")[0] not in ORDERED:
                problems.append(f"cmake/layers.txt:{number}: not a 'layer/folder: folders' line: {line}")
                continue
            order[folder.strip()] = deps.split()
    for folder, deps in order.items():
        for dep in deps:
            if "/" in dep and dep not in order:
                problems.append(f"cmake/layers.txt: {folder} builds on {dep}, which is not listed")
    problems += cycles(order)
    return order, problems


def cycles(order):
    """One message per cycle among the listed folders."""
    found, state = [], {}

    def visit(folder, path):
        state[folder] = "open"
        for dep in order.get(folder, ()):
            if state.get(dep) == "open":
                loop = path[path.index(dep):] + [dep]
                found.append("cmake/layers.txt: the order has a cycle: " + " -> ".join(loop))
            elif dep in order and dep not in state:
                visit(dep, path + [dep])
        state[folder] = "done"

    for folder in order:
        if folder not in state:
            visit(folder, [folder])
    return found


def below(order, folder):
    """What `folder` may include besides itself: the folders it builds on, through others too."""
    seen, todo = set(), list(order.get(folder, ()))
    while todo:
        dep = todo.pop()
        if dep in seen:
            continue
        seen.add(dep)
        todo.extend(order.get(dep, ()))
    return seen


def source_files(root, top):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, root)


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2), line.strip()


def offences(root):
    found = []
    for layer, banned in FORBIDDEN.items():
        for path, rel in source_files(root, layer):
            for number, top, _, line in includes(path):
                if top in banned:
                    found.append(f"{rel}:{number}: {layer}/ may not include {top}/: {line}")
    order, problems = read_layers(root)
    found += problems
    for layer in ORDERED:
        folders = [f for f in order if f.startswith(layer + "/")]
        if not folders:
            continue
        for path, rel in source_files(root, layer):
            parts = rel.split(os.sep)
            own = f"{layer}/{parts[1]}" if len(parts) > 2 else None
            if own not in order:
                found.append(f"{rel}: {layer}/ has no folder {own or '(top)'} in cmake/layers.txt")
                continue
            allowed = below(order, own)
            for number, top, rest, line in includes(path):
                if top != layer:
                    continue
                target = f"{layer}/{rest.split('/')[0]}"
                if target != own and target not in allowed:
                    found.append(f"{rel}:{number}: {own}/ may not include {target}/ "
                                 f"(not below it in cmake/layers.txt): {line}")
    return sorted(found)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        files = {
            "cmake/layers.txt": "# comment\nengine/core:\nengine/scene: engine/core\nengine/ui: engine/scene\n"
                                "game/app: engine sdk\ngame/scenes: game/app\n",
            "engine/core/A.h": '#include "engine/core/B.h"\n#include <vector>\n',
            "engine/core/Bad.cpp": 'int x;\n#include "game/app/App.h"\n#  include <platform/sdl/SdlWindow.h>\n',
            "engine/core/Sdk.h": '#include "sdk/analytics/Analytics.h"\n#include "cli/Host.h"\n',
            # A cycle inside the engine: ui builds on scene, so scene may not include ui.
            "engine/ui/Text.cpp": '#include "engine/scene/Scene.h"\n#include "engine/core/Math.h"\n',
            "engine/scene/Scene.cpp": '#include "engine/core/Engine.h"\n#include "engine/ui/Text.h"\n',
            "engine/stray/X.cpp": '#include "engine/core/Engine.h"\n',
            "game/app/Ok.cpp": '#include "engine/core/Engine.h"\n#include "sdk/analytics/Analytics.h"\n',
            "game/app/Bad.h": '#include "platform/audio/OpenAlAudioDevice.h"\n',
            # And one inside the game: the app at the bottom reaching a scene.
            "game/app/Setup.cpp": '#include "game/app/Ok.h"\n#include "game/scenes/home/HomeMain.h"\n',
            "game/scenes/home/HomeMain.cpp": '#include "game/app/App.h"\n#include "engine/ui/Text.h"\n',
            "platform/sdl/Free.cpp": '#include "cli/Host.h"\n',  # platform/ is not checked
            "tests/game/SomeTest.cpp": '#include "game/app/App.h"\n#include "platform/sdl/SdlWindow.h"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        got = [line.split(": ")[0] for line in offences(root)]
        want = ["engine/core/Bad.cpp:2", "engine/core/Bad.cpp:3", "engine/core/Sdk.h:1", "engine/core/Sdk.h:2",
                "engine/scene/Scene.cpp:2", "engine/stray/X.cpp", "game/app/Bad.h:1", "game/app/Setup.cpp:2",
                "tests/game/SomeTest.cpp:2"]
        if got != want:
            print(f"self-test failed: found {got}, expected {want}")
            return 1
        # A cycle written into the order itself is refused, whatever the sources say.
        with open(os.path.join(root, "cmake/layers.txt"), "a") as f:
            f.write("engine/core: engine/ui\n")
        order, problems = read_layers(root)
        if not any("cycle" in p and "engine/ui" in p for p in problems):
            print(f"self-test failed: a cycle in cmake/layers.txt went unseen: {problems}")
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
        print(f"{len(found)} include(s) cross a layer boundary or break the folder order")
        return 1
    print("layers: no include crosses a boundary or climbs the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
