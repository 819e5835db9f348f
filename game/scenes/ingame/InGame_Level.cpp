/*
 * Reads the level list the way the character tables are read: DataTable parses the file, and
 * FromJson keeps the rows whose three fields all read.
 */
#include "game/scenes/ingame/InGame_Level.h"

#include "engine/assets/DataTable.h"
#include "game/scenes/ingame/DataAssetRows.h"

namespace mirabelto::game {

std::vector<std::string> InGame_Level::Extensions() {
    // LoadFile hands the path straight to DataTable, so the extensions offered have to be the ones
    // DataTable reads.
    return DataTable::Extensions();
}

std::shared_ptr<InGame_Level> InGame_Level::LoadFile(const std::string& file_, const std::string& path_) {
    auto table = DataTable::LoadFile(file_, path_);
    if (!table) return nullptr;
    // The rows hold their own strings, so the parsed table can go when this returns.
    return std::make_shared<InGame_Level>(FromJson(table->data(), path_));
}

InGame_Level InGame_Level::FromJson(const nlohmann::json& data_, const std::string& where_) {
    InGame_Level level;
    level.param = dataasset::ReadRows<Param>(data_, where_, "{orderId: integer, name: text, voice: text}",
                                             [](const nlohmann::json& row_, Param& out_) {
                                                 return dataasset::ReadInt(row_, "orderId", out_.orderId) &&
                                                        dataasset::ReadText(row_, "name", out_.name) &&
                                                        dataasset::ReadText(row_, "voice", out_.voice);
                                             });
    return level;
}

}  // namespace mirabelto::game
