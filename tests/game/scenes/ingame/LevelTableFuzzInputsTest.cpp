// The data-table fuzzer's seeds and the crashes it found, through the game's level tables: each
// loads exactly when the document is JSON, keeping whole rows only, one error line per row left out.
#include <gtest/gtest.h>

#include "engine/assets/DataTable.h"
#include "game/scenes/ingame/InGame_Chara.h"
#include "game/scenes/ingame/InGame_Level.h"
#include "support/FuzzInputs.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

TEST(LevelTableFuzzInputs, TablesKeepWholeRowsAndNameEachRowLeftOut) {
    const auto inputs = test::FuzzInputs("data_table");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        test::TempDir dir;
        const std::string file = dir.Write("Level_1.json", test::ReadBytes(input)).string();
        const auto table = DataTable::LoadFile(file, "Level_1");
        test::LogLines log;
        const auto chara = InGame_Chara::LoadFile(file, "Level_1");
        const auto level = InGame_Level::LoadFile(file, "Level_1");
        EXPECT_EQ(bool(chara), bool(table));
        EXPECT_EQ(bool(level), bool(table));
        if (!table) continue;
        const nlohmann::json& data = table->data();
        const bool listed = data.is_object() && data.contains("param") && data["param"].is_array();
        const std::size_t rows = listed ? data["param"].size() : 0;
        ASSERT_LE(chara->param.size(), rows);
        ASSERT_LE(level->param.size(), rows);
        // Each table reports every row it left out, or the missing list once.
        const std::size_t expected = listed ? (rows - chara->param.size()) + (rows - level->param.size()) : 2;
        EXPECT_EQ(log.Errors().size(), expected);
    }
}
