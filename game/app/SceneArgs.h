// Scene arguments: a dictionary from text keys to values of mixed type, handed to the next scene's
// controller. A move may carry no dictionary at all (a null pointer). Keys: "level" (Level),
// "scoreParams" (list of characters judged right), "score" (32-bit integer),
// "newBest" (32-bit integer, 1 when the round just raised the saved high score).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/app/AppGame.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto::game {

using SceneArgValue = std::variant<AppGame::Level, std::vector<InGameCharacterParam>, std::int32_t>;

class SceneArgs {
  public:
    static constexpr const char* LEVEL = "level";
    static constexpr const char* SCORE_PARAMS = "scoreParams";
    static constexpr const char* SCORE = "score";
    static constexpr const char* NEW_BEST = "newBest";

    SceneArgs& Set(const std::string& key_, SceneArgValue value_) {
        m_values[key_] = std::move(value_);
        return *this;
    }
    bool Contains(const std::string& key_) const { return m_values.count(key_) != 0; }
    // Reads the key into out_ when present and of type T; otherwise out_ keeps its value.
    template <class T>
    bool TryGet(const std::string& key_, T& out_) const {
        auto it = m_values.find(key_);
        if (it == m_values.end()) return false;
        if (const T* v = std::get_if<T>(&it->second)) {
            out_ = *v;
            return true;
        }
        return false;
    }
    std::size_t Count() const { return m_values.size(); }

  private:
    std::map<std::string, SceneArgValue> m_values;
};

using SceneArgsPtr = std::shared_ptr<const SceneArgs>;

// Readers take a key only when the dictionary is present and holds it.
template <class T>
bool ReadArg(const SceneArgsPtr& args_, const std::string& key_, T& out_) {
    return args_ && args_->TryGet(key_, out_);
}

}  // namespace mirabelto::game
