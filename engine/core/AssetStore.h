// Assets by path. A path such as "Prefab/Home/HomeMain" names a file under one of the content
// roots (generated content first, then the authored content), with an extension that depends on the
// kind of asset. Each asset is loaded once and shared; ReleaseUnused drops those only the store
// still holds. A missing or unreadable asset is an empty result, never an exception.
//
// An asset kind T provides:
//   static std::vector<std::string> Extensions();                         // tried in order
//   static std::shared_ptr<T> LoadFile(const std::string& file_, const std::string& path_);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace mirabelto {

class AssetStore {
  public:
    void SetRoots(std::vector<std::string> roots_) { m_roots = std::move(roots_); }
    const std::vector<std::string>& roots() const { return m_roots; }

    // The file for a path, or nothing. Paths that are absolute or climb out with ".." are refused.
    std::optional<std::string> Resolve(const std::string& path_,
                                       const std::vector<std::string>& extensions_) const;
    static bool SafePath(const std::string& path_);

    template <class T>
    std::shared_ptr<T> Load(const std::string& path_) {
        const Key key{typeid(T), path_};
        if (auto it = m_cache.find(key); it != m_cache.end()) return std::static_pointer_cast<T>(it->second);
        auto file = Resolve(path_, T::Extensions());
        if (!file) return nullptr;
        std::shared_ptr<T> asset = T::LoadFile(*file, path_);
        if (asset) m_cache[key] = asset;
        return asset;
    }
    // Whether an asset of that kind is there, without loading it.
    template <class T>
    bool Exists(const std::string& path_) const {
        return Resolve(path_, T::Extensions()).has_value();
    }

    // Drops every cached asset that nothing outside the store references. Returns how many.
    std::size_t ReleaseUnused();
    std::size_t CachedCount() const { return m_cache.size(); }

  private:
    using Key = std::pair<std::type_index, std::string>;
    std::vector<std::string> m_roots;
    std::map<Key, std::shared_ptr<void>> m_cache;
};

}  // namespace mirabelto
