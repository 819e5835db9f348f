// The line of characters on a play screen: a queue of Limit characters (front first), the pool of
// every character object it made (in creation order, never shrinking, inactive ones free for
// reuse), and the judging of the front character.
//
// SetUp(level_) loads the table "Level_{n}" (n the level's value) and the atlas
// "SpriteAtlas/InGame" and stands Limit characters, each drawn at random from the table, in slots 0
// to Limit - 1 under m_parent (this object when the template names none). It returns false, and
// the line stays empty, when the table is missing or has no rows, or the character template cannot
// be made: that level cannot be played, and the owner must not start a round on it (Ready() tells
// the same later). On an empty line every other call is harmless: judging returns nothing,
// DoUpdate does nothing.
//
// A judgement takes the front character out, brings a new one in at the back and steps everyone
// forward before the verdict, so the line is refilled whether the call was right or wrong: Oji is
// right for a man (sex 1), Oba for anyone else. A right call lets the character fall (Bye) and
// returns it; a wrong one makes it vanish (ByeQuick) and returns nothing. The returned pointer is
// for the caller's current call only.
//
// Call SetUp once before anything else, and DoUpdate once a frame with the frame time in seconds.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/app/AppGame.h"
#include "game/scenes/ingame/InGameCharacter.h"
#include "game/scenes/ingame/InGame_Chara.h"

namespace mirabelto {
class GameObject;
class SpriteAtlas;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameCharacters : public Behaviour {
    MIRABELTO_COMPONENT(InGameCharacters)
  public:
    static constexpr int Limit = 7;
    static constexpr const char* ATLAS = "SpriteAtlas/InGame";

    // "Level_{n}", the data asset of a level's table.
    static std::string TableName(AppGame::Level level_);

    bool SetUp(AppGame::Level level_);
    // The line stands: Limit characters in the queue.
    bool Ready() const { return int(m_charas.size()) == Limit; }
    void DoUpdate(float deltaTime_);

    InGameCharacter* JudgeOji() { return judge(1); }
    InGameCharacter* JudgeOba() { return judge(-1); }
    // The front character is a man (false on an empty line).
    bool IsOjisanNext() const;
    // The front character leaves as if sorted right, whatever its sex; a new one joins.
    void TutorialPerformance();

    // Read-only views: the front character without taking it out (nullptr on an empty line), the
    // queue front first, the pool in creation order.
    const InGameCharacter* Front() const;
    const std::deque<Ref<InGameCharacter>>& Charas() const { return m_charas; }
    const std::vector<Ref<InGameCharacter>>& CharasPool() const { return m_charasPool; }

    void Deserialize(FieldReader& fields_) override;

  private:
    InGameCharacter* judge(int vect_);
    InGameCharacter* popFront();
    void addChara();
    InGameCharacterParam getParam() const;
    GameObject* parentObj();

    Ref<GameObject> m_parent;
    std::deque<Ref<InGameCharacter>> m_charas;
    std::vector<Ref<InGameCharacter>> m_charasPool;
    std::shared_ptr<InGame_Chara> m_charaData;
    std::shared_ptr<SpriteAtlas> m_atlas;
};

}  // namespace mirabelto::game
