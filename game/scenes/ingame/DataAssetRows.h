// Reading the `param` rows of the game's data assets (InGame_Chara, InGame_Level): each row is one
// JSON object, read by a callback that says whether the row was whole. Rows that are not are
// left out with one error line each, so one bad row never costs the rest of the table.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace mirabelto::game::dataasset {

// A 32-bit integer field of a row; false when absent or of another kind.
inline bool ReadInt(const nlohmann::json& row_, const char* key_, int& out_) {
    const auto it = row_.find(key_);
    if (it == row_.end() || !it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        const std::uint64_t u = it->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<int>::max())) return false;
        out_ = int(u);
        return true;
    }
    const std::int64_t v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out_ = int(v);
    return true;
}

inline bool ReadText(const nlohmann::json& row_, const char* key_, std::string& out_) {
    const auto it = row_.find(key_);
    if (it == row_.end() || !it->is_string()) return false;
    out_ = it->get<std::string>();
    return true;
}

template <class Row>
std::vector<Row> ReadRows(const nlohmann::json& data_, const std::string& where_, const char* rowFormat_,
                          const std::function<bool(const nlohmann::json&, Row&)>& read_) {
    std::vector<Row> rows;
    const auto list = data_.is_object() ? data_.find("param") : data_.end();
    if (!data_.is_object() || list == data_.end() || !list->is_array()) {
        Log::Error(where_ + ": no \"param\" list; the table is empty");
        return rows;
    }
    rows.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = (*list)[i];
        Row row;
        if (item.is_object() && read_(item, row))
            rows.push_back(std::move(row));
        else
            Log::Error(where_ + ": row " + std::to_string(i) + " is not " + rowFormat_ + "; left out");
    }
    return rows;
}

}  // namespace mirabelto::game::dataasset
