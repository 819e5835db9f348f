// Cost of laying out and drawing a full portrait screen through a NullRenderDevice: a background,
// a header with labels, a scroll view holding a 4-column grid of 60 cells (image + label each) and
// a footer of buttons. The argument is how many labels change text per frame (0: the idle frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/NodeBuilder.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace mirabelto;

// Cells and footer buttons are joined into strings first and then spliced into the fixed frame,
// giving one JSON text. The names matter: the ScrollRect refers to its content and viewport by the
// paths Scroll/View/Grid and Scroll/View, and the benchmark looks up the root as Screen, so a
// rename has to be made in both places.
std::string screenJson() {
    std::string cells;
    // The comma goes before each cell but the first, since JSON allows none after the last
    // element.
    for (int i = 0; i < 60; ++i)
        cells += std::string(i ? "," : "") + R"({ "name": "Cell)" + std::to_string(i) + R"(", "rect": {},
            "components": [ { "type": "Image", "color": [0.9, 0.9, 1, 1] } ],
            "children": [ { "name": "Label", "rect": { "anchorMin": [0,0], "anchorMax": [1,0.3], "size": [0,0] },
              "components": [ { "type": "Text", "text": "No.)" +
                 std::to_string(i) + R"(", "fontSize": 20, "alignment": "MiddleCenter" } ] } ] })";
    std::string buttons;
    // The positions run 80, 240, 400, 560: a step of 160 for buttons 140 wide leaves gaps of 20.
    for (int i = 0; i < 4; ++i)
        buttons += std::string(i ? "," : "") + R"({ "name": "Btn)" + std::to_string(i) + R"(",
            "rect": { "anchorMin": [0,0.5], "anchorMax": [0,0.5], "pos": [)" +
                   std::to_string(80 + 160 * i) + R"(, 0], "size": [140, 100] },
            "components": [ { "type": "Image" }, { "type": "Button" } ],
            "children": [ { "name": "Label", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] },
              "components": [ { "type": "Text", "text": "ボタン", "alignment": "MiddleCenter" } ] } ] })";
    // Some sizes depend on each other. The scroll view's -320 is the header's 160 plus the
    // footer's 160. The grid's 2400 is 60 cells / 4 columns = 15 rows of 150 + 10 spacing, so
    // another cell count or size means working it out anew.
    return R"({ "name": "Screen", "rect": {}, "components": [ { "type": "Canvas" }, { "type": "CanvasScaler", "match": 0.5 },
        { "type": "GraphicRaycaster" } ], "children": [
      { "name": "Bg", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] }, "components": [ { "type": "Image" } ] },
      { "name": "Header", "rect": { "anchorMin": [0,1], "anchorMax": [1,1], "pivot": [0.5,1], "size": [0,160] },
        "components": [ { "type": "Image" } ], "children": [
          { "name": "Title", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [-40,0] },
            "components": [ { "type": "Text", "text": "Title", "fontSize": 48, "alignment": "MiddleLeft" } ] },
          { "name": "Score", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [-40,0] },
            "components": [ { "type": "Text", "text": "0", "fontSize": 48, "alignment": "MiddleRight" } ] } ] },
      { "name": "Scroll", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,-320], "pos": [0,0] },
        "components": [ { "type": "ScrollRect", "content": "Scroll/View/Grid", "viewport": "Scroll/View", "horizontal": false } ],
        "children": [ { "name": "View", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] }, "children": [
          { "name": "Grid", "rect": { "anchorMin": [0,1], "anchorMax": [1,1], "pivot": [0.5,1], "size": [0,2400] },
            "components": [ { "type": "GridLayoutGroup", "cellSize": [150,150], "spacing": [10,10], "constraintCount": 4 } ],
            "children": [ )" +
           cells + R"( ] } ] } ] },
      { "name": "Footer", "rect": { "anchorMin": [0,0], "anchorMax": [1,0], "pivot": [0.5,0], "size": [0,160] },
        "components": [ { "type": "Image" } ], "children": [ )" +
           buttons + R"( ] } ] })";
}

void BM_LayoutAndDrawFullScreen(benchmark::State& state_) {
    Engine engine;
    RegisterEngineComponents(engine.registry());
    InstallUi(engine);
    Screen screen;
    screen.size = {1080, 2340};
    NullRenderDevice device;
    engine.SetService<Screen>(&screen);
    engine.SetService<RenderDevice>(&device);
    // The tree is built once, outside the timed loop. parse throws on malformed text and nothing
    // here catches it, so a slip in screenJson ends the run instead of timing a partial screen.
    NodeBuilder::Build(nlohmann::json::parse(screenJson()), nullptr, "bench");
    std::vector<Text*> labels;
    engine.Find("Screen")->GetComponentsInChildren(labels);
    const int changing = int(state_.range(0));
    long frame = 0;
    for (auto _ : state_) {
        // The second bound keeps an argument larger than the number of labels from indexing past
        // the vector. The frame number differs from the one set a frame earlier, so the chosen
        // labels get new text on each pass.
        for (int i = 0; i < changing && i < int(labels.size()); ++i)
            labels[std::size_t(i)]->SetText(std::to_string(frame));
        engine.Frame(1.0f / 60);
        ++frame;
    }
    // The JSON holds 66 Text components: 2 in the header, 60 in the cells and 4 in the footer.
    state_.counters["labels"] = double(labels.size());
}
BENCHMARK(BM_LayoutAndDrawFullScreen)->Arg(0)->Arg(10);

}  // namespace
