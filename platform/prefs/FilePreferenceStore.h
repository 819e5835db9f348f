// The preference store on disk: one JSON file, "prefs.json", in the data folder.
//
// File format (UTF-8, one entry a line, keys sorted):
//   {"version":1,"entries":{
//   "HighScore":{"type":"int","value":42},
//   "PlayerName":{"type":"string","value":"Mira"},
//   "Sound_Volume_SE":{"type":"float","value":0.5}
//   }}
// - "int" values are JSON integers in the 32-bit range.
// - "float" values are JSON numbers: the shortest decimal that reads back as exactly the float
//   written, always with a point or an exponent (0.5, 3.0, -0.0, 1e-45); NaN and the infinities,
//   which JSON has no number for, are the strings "nan", "inf" and "-inf" (any NaN comes back as the
//   quiet NaN). A hand-edited integer such as 3 is read as 3.0.
// - "string" values are JSON strings; text that is not UTF-8 is written with U+FFFD in its place.
// - Other top-level fields are ignored, so a newer file with extra fields still loads.
//
// Writes are atomic: the whole file goes to "prefs.json.tmp" in the same folder, is synced, renamed
// over "prefs.json", and the folder is synced; a crash or a kill at any moment leaves either the old
// file or the new one. The folder (and its parents) is created on the first write.
//
// Bad input loses nothing: when the file cannot be read in full (cut short, not JSON, entries of the
// wrong shape or type), the entries that can be read are kept, the rest start at their defaults, the
// file is set aside beside itself as "prefs.json.corrupt-<n>" (the first free n from 1; never
// overwritten, never deleted), a clean file holding what was kept is written at once, and one
// Log::Error line says so. If the damaged file cannot be set aside, it is not overwritten either:
// writes keep failing (and values stay in memory) until it can be.
//
// A folder that cannot be written or created: the store works from memory, logs once, stays dirty,
// and the next successful write stores everything. The store is main-thread only, like its base.
#pragma once

#include <filesystem>
#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace mirabelto {

class FilePreferenceStore final : public PreferenceStore {
  public:
    static constexpr const char* FileName = "prefs.json";
    static constexpr int FormatVersion = 1;

    // What opening the file found; for the log, tools and tests.
    struct LoadReport {
        bool fileFound = false;
        bool damaged = false;  // some or all of the file could not be read
        int entriesKept = 0;
        int entriesDropped = 0;              // entries present but unreadable
        std::string problem;                 // first reason the file could not be read fully
        std::filesystem::path setAsidePath;  // where the damaged file went; empty if it did not move
    };

    // Reads `folder_`/prefs.json if it exists. Never throws; a damaged file is handled as above.
    explicit FilePreferenceStore(std::filesystem::path folder_);

    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path FilePath() const { return m_folder / FileName; }
    const LoadReport& Loaded() const { return m_report; }

    // The text a write would put in the file; exposed for tools and the file-format tests.
    static std::string Serialize(const Entries& entries_);
    // Reads `text_` as a prefs file: the entries that can be read go to `entries_`, the rest are
    // counted in `report_` (damaged, entriesDropped, problem).
    static void Parse(std::string_view text_, Entries& entries_, LoadReport& report_);

  protected:
    bool writeEntries(const Entries& entries_) override;

  private:
    void load();
    bool setAsideDamaged();
    void reportWriteFailure(const std::string& what_);

    std::filesystem::path m_folder;
    LoadReport m_report;
    bool m_asidePending = false;   // a damaged file still sits at FilePath()
    bool m_failureLogged = false;  // one line per run of failures, not one per frame
};

}  // namespace mirabelto
