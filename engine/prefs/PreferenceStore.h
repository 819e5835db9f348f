// The persistent preference store the game's save layer talks to: named entries of one of three
// types (32-bit int, single-precision float, text), kept in memory and written by a backend.
//
// Contract:
// - Main thread only; no call blocks on anything but the backend's write (Save, Flush).
// - Get* returns the default when the key is missing or holds another type, as a key-value
//   preference store does. Set* replaces the entry whatever its previous type.
// - An entry changes the store (makes it dirty) only when its type or value actually changes; setting
//   the same value again is free. DeleteKey of a missing key and DeleteAll of an empty store are too.
// - Save() writes now; Flush() writes only when something changed since the last successful write.
//   The frame loop calls FlushDue() at the end of every frame and Flush() at exit.
// - FlushDue(now) coalesces: it writes at most once every MinWriteGap seconds of `now` (a volume
//   slider dragged changes the store every frame; each value is still set and traced, only the
//   writes are fewer), and a change within the gap is written once the gap has passed. After a
//   failed write it tries again only once something changed (a full disk or a read-only folder is
//   not tried sixty times a second); Flush() and Save() always try.
// - A failed write keeps every value in memory and leaves the store dirty, so a later flush
//   retries and the next successful write stores everything. Backends log a failure once, not once a
//   frame.
// - Each Set* emits a `pref` trace event (`key`, `value`) when the trace is on.
// - Floats are kept bit for bit: backends must give back exactly the float that was set.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace mirabelto {

class PreferenceStore {
  public:
    enum class Type { Int, Float, String };
    // Alternatives in the order of Type.
    using Value = std::variant<std::int32_t, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore() = default;

    bool HasKey(std::string_view key_) const;
    std::int32_t GetInt(std::string_view key_, std::int32_t default_ = 0) const;
    float GetFloat(std::string_view key_, float default_ = 0.0f) const;
    std::string GetString(std::string_view key_, std::string_view default_ = {}) const;

    PreferenceStore& SetInt(std::string_view key_, std::int32_t value_);
    PreferenceStore& SetFloat(std::string_view key_, float value_);
    PreferenceStore& SetString(std::string_view key_, std::string_view value_);
    PreferenceStore& DeleteKey(std::string_view key_);
    PreferenceStore& DeleteAll();

    // Writes every entry now. False when the backend could not write; the values stay in memory.
    bool Save();
    // Writes when dirty; true when nothing needed writing or the write succeeded.
    bool Flush();
    // The end-of-frame flush at time `now_` (seconds, any clock that does not go back): writes when
    // dirty and due, as above. False only when it tried and the write failed.
    bool FlushDue(double now_);
    static constexpr double MinWriteGap = 0.25;
    // True when the entries differ from what the last successful write stored.
    bool Dirty() const { return m_dirty; }

    // Read-only view for backends, tools and tests; valid until the next change.
    const Entries& AllEntries() const { return m_entries; }
    static Type TypeOf(const Value& value_) { return Type(value_.index()); }
    static const char* TypeName(Type type_);

  protected:
    // Stores `entries_` durably. Called by Save() with the whole set, never concurrently.
    virtual bool writeEntries(const Entries& entries_) = 0;
    // Backends fill the store from disk when they open; this does not make the store dirty.
    void loadEntries(Entries entries_);
    // A backend that must rewrite its file (say, after setting a damaged one aside) marks it so.
    void markDirty() { m_dirty = true; }

  private:
    void set(std::string_view key_, Value value_);

    Entries m_entries;
    bool m_dirty = false;
    bool m_failed = false;           // the last write failed
    bool m_changedSinceFail = true;  // something changed since that failure
    double m_lastWrite = 0;          // when FlushDue last tried
    bool m_wroteOnce = false;        // FlushDue has tried at all
};

// No disk: for tests and for runs that must leave nothing behind. Counts the writes it was asked
// for, and can be told to fail them, so tests can see exactly when the store writes.
class MemoryPreferenceStore final : public PreferenceStore {
  public:
    // The entries as of the last successful write, i.e. what a restart would find.
    const Entries& Stored() const { return m_stored; }
    int WriteCount() const { return m_writeCount; }
    MemoryPreferenceStore& SetFailWrites(bool fail_) {
        m_failWrites = fail_;
        return *this;
    }

  protected:
    bool writeEntries(const Entries& entries_) override;

  private:
    Entries m_stored;
    int m_writeCount = 0;
    bool m_failWrites = false;
};

}  // namespace mirabelto
