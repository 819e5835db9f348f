// Data tables: any document is a table or nothing, and the game's character table read from it
// keeps only whole rows.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/assets/DataTable.h"
#include "game/scenes/ingame/InGame_Chara.h"
#include "game/scenes/ingame/InGame_Level.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string file =
        fuzz::Scratch::Get().Write("ScriptableObject/Level_1.json", fuzz::Text(data_, size_));
    const auto table = DataTable::LoadFile(file, "ScriptableObject/Level_1");
    const auto chara = game::InGame_Chara::LoadFile(file, "ScriptableObject/Level_1");
    const auto level = game::InGame_Level::LoadFile(file, "ScriptableObject/Level_1");
    // One reader of the file: the tables load exactly when the document does.
    MIRABELTO_FUZZ_CHECK(bool(table) == bool(chara) && bool(table) == bool(level));
    if (!table) return 0;
    const auto rows =
        table->data().is_object() && table->data().contains("param") && table->data()["param"].is_array()
            ? table->data()["param"].size()
            : 0;
    MIRABELTO_FUZZ_CHECK(chara->param.size() <= rows && level->param.size() <= rows);
    return 0;
}
