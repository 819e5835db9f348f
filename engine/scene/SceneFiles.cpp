/*
 * Connects the scene manager to the node builder: a registered callback turns a scene's name into
 * a content path, reads the JSON found there and fills the scene it was handed.
 */
#include "engine/scene/SceneFiles.h"

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/NodeBuilder.h"

namespace mirabelto {

void UseSceneFiles(Engine& engine_) {
    AssetStore& assets = engine_.assets();
    // Holds the engine's asset store by reference, so it must not run once that store is gone.
    engine_.scenes().SetBuilder([&assets](Scene& scene_, const std::string& name_) {
        const std::string path = "Scenes/" + name_;
        auto file = assets.Resolve(path, {".json"});
        if (!file) {
            Log::Error("scene \"" + name_ + "\" not found (" + path + ".json); loaded as an empty scene");
        } else if (auto doc = ReadJsonFile(*file)) {
            NodeBuilder::BuildScene(*doc, scene_, path);
        } else {
            Log::Error("scene \"" + name_ + "\" could not be read; loaded as an empty scene");
        }
    });
}

}  // namespace mirabelto
