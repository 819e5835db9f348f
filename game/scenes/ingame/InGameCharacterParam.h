// The immutable record of one character of a level's table.
#pragma once

#include <string>

namespace mirabelto::game {

class InGameCharacterParam {
  public:
    static constexpr int MAN = 1;

    InGameCharacterParam() = default;
    InGameCharacterParam(int charaId_, int sex_, std::string voice_)
        : m_charaId(charaId_), m_sex(sex_), m_voice(std::move(voice_)) {}

    int CharaId() const { return m_charaId; }
    int Sex() const { return m_sex; }  // 1 = a man
    const std::string& Voice() const { return m_voice; }
    bool operator==(const InGameCharacterParam&) const = default;

  private:
    int m_charaId = 0;
    int m_sex = 0;
    std::string m_voice;
};

}  // namespace mirabelto::game
