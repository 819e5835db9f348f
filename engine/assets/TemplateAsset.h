// An object template: a JSON tree of named nodes with their transforms and components.
// Instantiate builds a fresh tree named like the template, at the world origin with no rotation,
// at the root of the scene for new objects; components wake once the whole tree exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabelto {

class GameObject;

class TemplateAsset {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    static std::shared_ptr<TemplateAsset> LoadFile(const std::string& file_, const std::string& path_);
    // From a document in memory (tests, tools). nullptr with a log line when malformed.
    static std::shared_ptr<TemplateAsset> FromJson(nlohmann::json root_, const std::string& path_);

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    const nlohmann::json& root() const { return m_root; }

    GameObject* Instantiate() const;

  private:
    std::string m_path;
    std::string m_name;
    nlohmann::json m_root;
};

}  // namespace mirabelto
