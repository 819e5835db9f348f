// Scenes from the content: a scene named "Home" is built from "Scenes/Home.json" through the node
// builder. A missing or unreadable file is logged and loads as an empty scene.
#pragma once

namespace mirabelto {

class Engine;

// Makes the engine's scene manager build its scenes from the content's scene files.
void UseSceneFiles(Engine& engine_);

}  // namespace mirabelto
