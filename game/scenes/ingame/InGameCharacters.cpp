/*
 * Keeps a queue of standing characters and a pool that holds the same objects. SetUp draws a row
 * per slot and fills both; a judgement pops the front, refills the back through addChara, then
 * sends the popped one off. That one stays in the pool, and once its object is inactive addChara
 * can give it a new row instead of making another. When SetUp finds no rows it drops the table,
 * and addChara then does nothing.
 */
#include "game/scenes/ingame/InGameCharacters.h"

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/scene/FieldReader.h"
#include "game/app/App.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

std::string InGameCharacters::TableName(AppGame::Level level_) {
    return "Level_" + std::to_string(int(level_));
}

void InGameCharacters::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_parent", m_parent);
}

GameObject* InGameCharacters::parentObj() {
    GameObject* parent = m_parent.Get();
    return parent ? parent : &gameObject();
}

bool InGameCharacters::SetUp(AppGame::Level level_) {
    // The pool is tested because it never shrinks; a SetUp that found no rows leaves it empty and
    // may be called again.
    if (!m_charasPool.empty()) {
        App::Log("InGameCharacters: SetUp again is ignored; the line stands as it is", "ff0000");
        return Ready();
    }
    const std::string table = TableName(level_);
    m_charaData = AppResourceManager::LoadAsset<InGame_Chara>(table);
    m_atlas = AppResourceManager::LoadResource<SpriteAtlas>(ATLAS);
    // Without rows nothing can be drawn: the line stays empty and says so, rather than dividing
    // a draw by zero.
    if (!m_charaData || m_charaData->param.empty()) {
        App::Log(
            "[" + table + "] has no characters; level " + std::to_string(int(level_)) + " cannot be played",
            "ff0000");
        m_charaData.reset();
        return false;
    }
    for (int i = 0; i < Limit; ++i) {
        InGameCharacter* chara = InGameCharacter::Create(getParam(), m_atlas, parentObj());
        if (!chara) break;
        m_charasPool.emplace_back(chara);
        chara->Position(i);
        m_charas.emplace_back(chara);
    }
    return Ready();
}

void InGameCharacters::DoUpdate(float deltaTime_) {
    for (const Ref<InGameCharacter>& chara : m_charas)
        if (InGameCharacter* c = chara.Get()) c->UpdateMove(deltaTime_);
}

const InGameCharacter* InGameCharacters::Front() const {
    return m_charas.empty() ? nullptr : m_charas.front().Get();
}

bool InGameCharacters::IsOjisanNext() const {
    const InGameCharacter* front = Front();
    return front && front->IsOjisan();
}

InGameCharacter* InGameCharacters::popFront() {
    if (m_charas.empty()) return nullptr;
    InGameCharacter* chara = m_charas.front().Get();
    m_charas.pop_front();
    return chara;
}

InGameCharacter* InGameCharacters::judge(int vect_) {
    InGameCharacter* chara = popFront();
    if (!chara) return nullptr;
    const bool man = chara->IsOjisan();
    // The refill comes first: the judged character is still active, so it is not taken for reuse.
    addChara();
    // Right when call and sex agree: Oba (-1) on a man gives false == true, wrong; on sex 2 it
    // gives false == false, right.
    const bool right = (vect_ == 1) == man;
    if (right) {
        chara->Bye();
        return chara;
    }
    chara->ByeQuick();
    return nullptr;
}

void InGameCharacters::TutorialPerformance() {
    InGameCharacter* chara = popFront();
    if (!chara) return;
    // Bye may come before the refill here: the fall waits a frame before it can deactivate the
    // object, so addChara still sees it as alive.
    chara->Bye();
    addChara();
}

void InGameCharacters::addChara() {
    if (!m_charaData) return;
    InGameCharacter* chara = nullptr;
    // Falling characters are active and passed over: at the first judgement after SetUp all seven
    // are active, so an eighth is made.
    for (const Ref<InGameCharacter>& member : m_charasPool) {
        InGameCharacter* c = member.Get();
        if (c && !c->IsAlive()) {
            chara = c;
            break;
        }
    }
    if (chara) {
        chara->Rebirth(getParam());
    } else {
        chara = InGameCharacter::Create(getParam(), m_atlas, parentObj());
        if (!chara) return;
        m_charasPool.emplace_back(chara);
    }
    // Standing in slot 7 first gives the newcomer's step its start, from which MovedPosition(6)
    // moves it.
    chara->Position(InGameCharacter::SLOT_BEHIND);
    m_charas.emplace_back(chara);
    int i = 0;
    for (const Ref<InGameCharacter>& member : m_charas)
        if (InGameCharacter* c = member.Get()) c->MovedPosition(i++);
}

// Needs a table with at least one row. Rows are not used up, so a character can stand in line
// twice.
InGameCharacterParam InGameCharacters::getParam() const {
    const auto& rows = m_charaData->param;
    const InGame_Chara::Param& row = rows[std::size_t(Random::Range(0, int(rows.size())))];
    return InGameCharacterParam(row.charaid, row.sex, row.voice);
}

}  // namespace mirabelto::game
