// Loading and instantiating a 200-node object template: the cost of building a screen from content.
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/TemplateAsset.h"

using namespace mirabelto;

namespace {

constexpr int Nodes = 200;

// A tree eight wide, about as deep as our screens get, with a mix of UI and plain nodes.
nlohmann::json makeTemplate() {
    std::vector<nlohmann::json> nodes(Nodes);
    for (int i = 0; i < Nodes; ++i) {
        auto& n = nodes[std::size_t(i)];
        n["name"] = "Node" + std::to_string(i);
        if (i % 2)
            n["rect"] = {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pos", {i, -i}}, {"size", {120, 40}}};
        else
            n["transform"] = {{"pos", {i, i, 0}}, {"rot", i % 360}, {"scale", {1, 1, 1}}};
        if (i % 5 == 0) n["components"] = nlohmann::json::array({{{"type", "Animator"}}});
        n["layer"] = 5;
    }
    // Children before parents, so each parent copies its finished subtree.
    for (int i = Nodes - 1; i > 0; --i)
        nodes[std::size_t((i - 1) / 8)]["children"].push_back(nodes[std::size_t(i)]);
    return nodes[0];
}

struct Content {
    Content() {
        root = std::filesystem::temp_directory_path() / ("mirabelto_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "Prefab");
        std::ofstream(root / "Prefab" / "Big.json") << makeTemplate().dump();
    }
    ~Content() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

void setUp(Engine& engine_, const Content& content_) {
    engine_.assets().SetRoots({content_.root.string()});
    RegisterEngineComponents(engine_.registry());
}

void BM_TemplateLoad(benchmark::State& state_) {
    Content content;
    Engine engine;
    setUp(engine, content);
    for (auto _ : state_) {
        auto t = engine.assets().Load<TemplateAsset>("Prefab/Big");
        benchmark::DoNotOptimize(t.get());
        t.reset();
        engine.assets().ReleaseUnused();  // so that every round reads and parses the file
    }
}
BENCHMARK(BM_TemplateLoad);

void BM_TemplateInstantiate(benchmark::State& state_) {
    Content content;
    Engine engine;
    setUp(engine, content);
    auto t = engine.assets().Load<TemplateAsset>("Prefab/Big");
    if (!t) {
        state_.SkipWithError("template did not load");
        return;
    }
    for (auto _ : state_) {
        GameObject* copy = t->Instantiate();
        benchmark::DoNotOptimize(copy);
        engine.Destroy(copy);
        engine.Frame(0);  // frees the destroyed tree, as the end of a real frame would
    }
    state_.SetItemsProcessed(state_.iterations() * Nodes);
}
BENCHMARK(BM_TemplateInstantiate);

}  // namespace
