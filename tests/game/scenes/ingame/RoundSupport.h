// The game booted to Home, with a way into the round as the pre-game screen would take it (the
// scene manager's Next with a level), and the round's pieces at hand. Frames are 1/60 s.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingame/InGameMain.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace mirabelto::test {

class RoundGame {
  public:
    using ST = game::AppScene::SceneType;

    // extraRoots_: content folders in front of the real content (fixture tables).
    explicit RoundGame(std::vector<std::string> extraRoots_ = {}) : m_game(std::move(extraRoots_)) {}

    GameHarness& harness() { return m_game; }
    Engine& engine() { return m_game.engine; }
    UiSystem& ui() { return *m_game.engine.GetSystem<UiSystem>(); }
    game::AppSceneManager* manager() const { return game::AppSceneManager::Instance(); }
    bool Settled() const { return manager() && !manager()->Moving() && game::AppSceneCommon::Instance(); }
    ST Current() const { return manager() ? manager()->CurrentScene()->sceneType : ST::None; }

    // Boots and waits for Home.
    bool Boot() {
        m_game.Boot();
        return m_game.RunUntil([&] { return Settled() && Current() == ST::Home; });
    }
    // Moves into the round (no arguments when level_ is empty) and waits until the scene has
    // started: its countdown is running.
    bool Enter(std::optional<game::AppGame::Level> level_ = game::AppGame::Level::Easy) {
        game::SceneArgsPtr args;
        if (level_)
            args = std::make_shared<game::SceneArgs>(game::SceneArgs().Set(game::SceneArgs::LEVEL, *level_));
        manager()->Next(ST::InGame, std::move(args));
        return m_game.RunUntil([&] { return Settled() && Current() == ST::InGame; });
    }
    // Runs until the countdown is over and presses are judged.
    bool RunUntilPlaying() {
        return m_game.RunUntil([&] { return Main() && Main()->Playing(); }, 400);
    }

    game::InGameMain* Main() const {
        game::AppSceneInGame* scene = game::AppSceneInGame::Instance();
        return scene ? scene->Main() : nullptr;
    }
    const game::InGameCharacter* Front() const {
        const game::InGameMain* main = Main();
        return main && main->Charas() ? main->Charas()->Front() : nullptr;
    }
    // The sorting button that is right (or wrong) for the front character.
    std::string Button(bool right_) const {
        const game::InGameCharacter* front = Front();
        return front && front->IsOjisan() == right_ ? "BtnOji" : "BtnOba";
    }
    // A tap at the centre of the named object, as a player's.
    bool Press(const std::string& name_) { return ui().PressObject(name_); }
    void Key(const std::string& key_) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Key;
        ev.key = key_;
        m_game.engine.PushInput(ev);
    }
    void Frame() { m_game.Frame(); }
    void Frames(int n_) { m_game.Frames(n_); }

    std::vector<nlohmann::json> Events(const std::string& ev_) const { return m_game.TraceOf(ev_); }
    std::vector<std::string> Texts(const std::string& object_) const { return m_game.Texts(object_); }
    // The texts of the diagnostic log's error lines (Log::Error) so far.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (auto& l : Events("log"))
            if (l.value("level", "") == "error") out.push_back(l.value("text", ""));
        return out;
    }
    std::vector<std::string> Effects() const { return m_game.Effects(); }

  private:
    GameHarness m_game;
};

}  // namespace mirabelto::test
