// What the program does to make the engine into this game: register the game's component types
// and hand over the run's options. The engine then loads "Boot", whose AppBoot starts everything.
#pragma once

#include <string>

namespace mirabelto {
class Engine;
class ComponentRegistry;
}  // namespace mirabelto

namespace mirabelto::game {

struct GameOptions {
    std::string autoplay;  // "", "right", "wrong" or "mixed"
    bool adsFill = true;
    bool headless = false;
};

void RegisterGameComponents(ComponentRegistry& registry_);
void SetUpGame(Engine& engine_, const GameOptions& options_);
const GameOptions& CurrentGameOptions();

}  // namespace mirabelto::game
