// The immutable record of one character drawn from a level's table. It travels by value from the
// line, through the list of characters sorted right, to the end-of-round scene.
#pragma once

#include <string>
#include <utility>

namespace mirabelto::game {

class InGameCharacterParam {
  public:
    // sex_: 1 is a man; every other value counts as a woman wherever the game asks.
    InGameCharacterParam(int charaId_, int sex_, std::string voice_)
        : m_charaId(charaId_), m_sex(sex_), m_voice(std::move(voice_)) {}

    // The picture number: sprite "normal_{id}" of the in-game atlas, image "Character/normal_{id}".
    int CharaId() const { return m_charaId; }
    int Sex() const { return m_sex; }
    // Carried unchanged from the table; nothing plays it.
    const std::string& Voice() const { return m_voice; }
    bool operator==(const InGameCharacterParam&) const = default;

  private:
    int m_charaId;
    int m_sex;
    std::string m_voice;
};

}  // namespace mirabelto::game
