// The level list format, a data asset of the same shape as the character tables:
//   { "param": [ { "orderId": 1, "name": "Easy", "voice": "..." }, ... ] }
// Part of the data format only: the game ships no such asset and nothing loads one. Read with
// the same rules as InGame_Chara (malformed rows left out with an error line each).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto::game {

class InGame_Level {
  public:
    struct Param {
        int orderId = 0;
        std::string name;
        std::string voice;
        bool operator==(const Param&) const = default;
    };

    std::vector<Param> param;

    static std::vector<std::string> Extensions();
    static std::shared_ptr<InGame_Level> LoadFile(const std::string& file_, const std::string& path_);
    static InGame_Level FromJson(const nlohmann::json& data_, const std::string& where_);
};

}  // namespace mirabelto::game
