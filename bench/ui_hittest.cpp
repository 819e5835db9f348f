// Cost of hit-testing one tap through four stacked canvases of 200 buttons each. The tap lands on
// the back canvas only, so the three in front are searched in full first: the worst case of a tap.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace mirabelto;

void buildCanvases(Engine& engine_, int perCanvas_) {
    engine_.CreateObject("EventSystem")->AddComponent<EventSystem>();
    for (int c = 0; c < 4; ++c) {
        GameObject* canvas = engine_.CreateObject("Canvas" + std::to_string(c), nullptr, true);
        canvas->AddComponent<Canvas>()->SetSortOrder(c);
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<GraphicRaycaster>();
        for (int i = 0; i < perCanvas_; ++i) {
            GameObject* b = canvas->CreateChild("Btn" + std::to_string(i), true);
            RectTransform& rt = *b->rectTransform();
            rt.SetAnchors({0, 0}, {0, 0}).SetPivot({0, 0}).SetSizeDelta({28, 28});
            // The front canvases keep to the upper half; only the back one covers the tap.
            const float y = c == 0 ? float(i / 20) * 30 : 600 + float(i / 20) * 30;
            rt.SetAnchoredPosition({float(i % 20) * 32, y});
            b->AddComponent<Image>();
            b->AddComponent<Button>();
            b->WakeTree();
        }
    }
}

void BM_HitTestThroughFourCanvases(benchmark::State& state_) {
    Engine engine;
    RegisterEngineComponents(engine.registry());
    UiSystem& ui = InstallUi(engine);
    buildCanvases(engine, 200);
    const Vec2 tap = ui.CanvasToScreen({10, 10});
    for (auto _ : state_) {
        auto hit = ui.HitTest(tap);
        benchmark::DoNotOptimize(hit);
    }
    state_.SetLabel(ui.HitTest(tap) ? "hit on the back canvas" : "MISSED");
}
BENCHMARK(BM_HitTestThroughFourCanvases);

void BM_TapThroughFourCanvases(benchmark::State& state_) {
    Engine engine;
    RegisterEngineComponents(engine.registry());
    UiSystem& ui = InstallUi(engine);
    buildCanvases(engine, 200);
    int clicks = 0;
    engine.Find("Canvas0")->child(0)->GetComponent<Button>()->AddListener([&clicks] { ++clicks; });
    const Vec2 tap = ui.CanvasToScreen({10, 10});
    for (auto _ : state_) {
        ui.PointerDown(tap);
        ui.PointerUp(tap);
    }
    state_.counters["clicks"] = double(clicks);
}
BENCHMARK(BM_TapThroughFourCanvases);

}  // namespace
