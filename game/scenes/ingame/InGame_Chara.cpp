/*
 * Turns a character table's JSON into typed rows: LoadFile lets DataTable read the file, then
 * FromJson checks each row and copies it into a table of its own.
 */
#include "game/scenes/ingame/InGame_Chara.h"

#include "engine/assets/DataTable.h"
#include "game/scenes/ingame/DataAssetRows.h"

namespace mirabelto::game {

std::vector<std::string> InGame_Chara::Extensions() {
    return DataTable::Extensions();
}

std::shared_ptr<InGame_Chara> InGame_Chara::LoadFile(const std::string& file_, const std::string& path_) {
    auto table = DataTable::LoadFile(file_, path_);
    // Null means the file gave no table; one whose rows were all rejected still loads, with an
    // empty param.
    if (!table) return nullptr;
    return std::make_shared<InGame_Chara>(FromJson(table->data(), path_));
}

InGame_Chara InGame_Chara::FromJson(const nlohmann::json& data_, const std::string& where_) {
    InGame_Chara chara;
    chara.param = dataasset::ReadRows<Param>(data_, where_, "{charaid: integer, sex: integer, voice: text}",
                                             [](const nlohmann::json& row_, Param& out_) {
                                                 // The reads stop at the first failure, so a row with
                                                 // charaid 1 and sex 2 but no voice returns false.
                                                 return dataasset::ReadInt(row_, "charaid", out_.charaid) &&
                                                        dataasset::ReadInt(row_, "sex", out_.sex) &&
                                                        dataasset::ReadText(row_, "voice", out_.voice);
                                             });
    return chara;
}

}  // namespace mirabelto::game
