// A level's character table, the data asset "ScriptableObject/Level_{n}":
//   { "param": [ { "charaid": 1, "sex": 1, "voice": "Voice_Ojisan" }, ... ] }
// `sex` uses the coding of InGameCharacter::Sex (1 a man, anything else a woman). Loaded through
// AppResourceManager::LoadAsset<InGame_Chara>, from the same JSON a DataTable reads, and shared.
//
// A document that is not JSON loads as nothing. Rows that are not objects with an integer
// `charaid`, an integer `sex` and a text `voice` are left out, each with one error line naming the
// row; a document without a `param` list gives an empty table. Callers must check for no rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto::game {

class InGame_Chara {
  public:
    struct Param {
        int charaid = 0;
        int sex = 0;
        std::string voice;
        bool operator==(const Param&) const = default;
    };

    std::vector<Param> param;

    // The asset-kind interface of the engine's store.
    static std::vector<std::string> Extensions();
    static std::shared_ptr<InGame_Chara> LoadFile(const std::string& file_, const std::string& path_);
    // The table a document describes; `where_` names it in error lines.
    static InGame_Chara FromJson(const nlohmann::json& data_, const std::string& where_);
};

}  // namespace mirabelto::game
