// Base of the save groups. Each group keeps its entries in the engine's preference store under
// "<group key>_<key>", so groups never collide. Reads give the caller's default when the entry is
// missing or holds another type; every write replaces the entry and logs
//   <color=#ffff00>Save [Set]<stored key>:<value></color>
// Without an engine or a preference store the group acts as an empty store that keeps nothing (the
// save manager reports that once). Main thread only, as the store is.
#pragma once

#include <string>
#include <string_view>

namespace mirabelto {
class PreferenceStore;
}

namespace mirabelto::game {

class AppSave {
  public:
    virtual ~AppSave() = default;

    // Asks the store to write now. False when it could not (or there is no store); the values stay
    // in memory and the end-of-frame flush retries.
    bool Save();
    // Removes every entry of the group.
    virtual void DeleteAll() = 0;

    // The store the groups use this moment: the engine's PreferenceStore service, or nullptr.
    static PreferenceStore* Store();

  protected:
    virtual std::string_view GroupKey() const = 0;
    std::string StoredKey(std::string_view key_) const;

    void Set(std::string_view key_, int value_);
    void Set(std::string_view key_, float value_);
    void Set(std::string_view key_, std::string_view value_);
    int Get(std::string_view key_, int default_) const;
    float Get(std::string_view key_, float default_) const;
    std::string Get(std::string_view key_, std::string_view default_) const;
    bool Has(std::string_view key_) const;

    // value_ + the stored value (value_ alone when there is no entry), stored and returned. Ints
    // saturate at the 32-bit limits instead of wrapping.
    int Add(std::string_view key_, int value_);
    float Add(std::string_view key_, float value_);
    // The stored value (0 when there is no entry) - value_, stored and returned.
    int Sub(std::string_view key_, int value_);
    float Sub(std::string_view key_, float value_);

    void Delete(std::string_view key_);

  private:
    void logSet(const std::string& storedKey_, std::string_view value_) const;
};

}  // namespace mirabelto::game
