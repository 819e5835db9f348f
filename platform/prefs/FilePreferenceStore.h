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
// - Top-level fields other than "version" and "entries" are kept as they were and written back, and
//   so is a higher "version": a newer game's file survives a run of this one. In such a newer file,
//   entries of a type this game does not know are kept as they were too, not counted as damage.
//
// Writes are atomic: the whole file goes to "prefs.json.tmp" in the same folder (created exclusively,
// never through a link; a leftover regular file there is removed first, anything else in its way is
// set aside as "prefs.json.tmp.corrupt-<n>"), is synced, renamed over "prefs.json", and the folder
// is synced; a crash or a kill at any moment leaves either the old file or the new one. The folder
// (and its parents) is created on the first write. Only a store that changed writes (Flush).
//
// Only a regular file of at most MaxFileBytes is read; anything else at "prefs.json" (a FIFO, a
// device, a folder, a link to one of those, a huge file) is treated as damaged. So is a file nested
// deeper than MaxDepth: it is read up to there and salvaged like a file cut short.
//
// Bad input loses nothing: when the file cannot be read in full (cut short, not JSON, entries of the
// wrong shape or type, bad bytes), every complete, well-formed entry is kept (the file holds one
// entry a line, and reading resumes at the next line after damage), the rest start at their
// defaults, the file is kept beside itself as "prefs.json.corrupt-<n>" (the first free n from 1;
// never overwritten, never deleted), a clean file holding what was kept replaces it at once, and one
// Log::Error line says so. The repair never leaves a moment without "prefs.json": the clean file is
// written and synced first, then the damaged one is hard-linked (or copied) aside, then the clean
// one is renamed over it. Only what is not a regular file is moved aside before the clean file
// exists, as it held no entries. If the damaged file cannot be kept aside, it is not overwritten
// either: writes keep failing (and values stay in memory) until it can be.
//
// A folder that cannot be written or created: the store works from memory, logs once, stays dirty,
// and the next successful write stores everything. An empty folder (no data folder at all) means
// memory only: nothing is read or written anywhere, and one log line says so. The store is
// main-thread only, like its base.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace mirabelto {

class FilePreferenceStore final : public PreferenceStore {
  public:
    static constexpr const char* FileName = "prefs.json";
    static constexpr int FormatVersion = 1;
    // Everything this game stores (two volumes, three counts, the milestone list) takes under
    // 400 bytes; the limit leaves a newer game's additions a hundred times that. A bigger file is
    // damage, not a save, and is set aside unread.
    static constexpr long long MaxFileBytes = 64ll << 10;
    // The game's own file nests three levels (file, entries, entry). Anything nested deeper than
    // this is damage: reading stops there, as at any other bad byte, so nothing kept from the file
    // (fields and entries written back unread) is ever deeper than this.
    static constexpr int MaxDepth = 64;
    // What a write keeps beside the entries: the file's version and the top-level fields and entries
    // this game does not understand, as JSON text, in the order of their keys.
    struct Extras {
        long long version = FormatVersion;
        std::map<std::string, std::string, std::less<>> fields;
        std::map<std::string, std::string, std::less<>> entries;
    };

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
    static std::string Serialize(const Entries& entries_, const Extras& extras_);
    // Reads `text_` as a prefs file: the entries that can be read go to `entries_`, the rest are
    // counted in `report_` (damaged, entriesDropped, problem); what is kept but not understood goes
    // to `extras_` when given.
    static void Parse(std::string_view text_, Entries& entries_, LoadReport& report_,
                      Extras* extras_ = nullptr);

    // For tests of the kill windows: called before each step that changes the disk ("temp written",
    // "aside", "rename"); returning false stops right there, as a kill would, leaving the disk as it
    // is. Empty (the default) runs every step.
    using StepHook = std::function<bool(std::string_view step_)>;
    static void SetStepHookForTests(StepHook hook_);

  protected:
    bool writeEntries(const Entries& entries_) override;

  private:
    void load();
    bool setAsideDamaged();
    bool keepDamagedCopy();
    bool clearTempPath(const std::filesystem::path& temp_);
    void reportWriteFailure(const std::string& what_);

    std::filesystem::path m_folder;
    LoadReport m_report;
    Extras m_extras;
    std::string m_damagedText;       // the damaged file's bytes, for a copy where links fail
    bool m_damagedReadable = false;  // a regular file whose bytes are all in m_damagedText
    bool m_memoryOnly = false;       // no data folder: nothing touches the disk
    bool m_asidePending = false;     // a damaged file still sits at FilePath()
    bool m_failureLogged = false;    // one line per run of failures, not one per frame
};

}  // namespace mirabelto
