// Any JSON document as an asset: level tables ("ScriptableObject/Level_1") and other authored data.
// Readers pick their values out of data() and keep their own defaults for what is missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabelto {

class DataTable {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    // nullptr with one Log::Error line when the file is not valid JSON.
    static std::shared_ptr<DataTable> LoadFile(const std::string& file_, const std::string& path_);

    explicit DataTable(nlohmann::json data_ = nlohmann::json::object()) : m_data(std::move(data_)) {}
    const nlohmann::json& data() const { return m_data; }
    nlohmann::json& data() { return m_data; }

  private:
    nlohmann::json m_data;
};

}  // namespace mirabelto
