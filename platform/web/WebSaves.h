// The data folder of the browser build: the in-memory file system's folder, kept in the browser's
// IndexedDB. The game writes its saves there with the same crash-safe sequence as on the desktop
// (a new file, flushed, renamed over the old one); each finished write is then copied to IndexedDB
// in one transaction, so a reload, or a tab killed during a copy, finds the last save whole.
#pragma once

#include <string>
#include <vector>

namespace mirabelto {

class WebSaves {
  public:
    // Mounts the folder and starts reading what IndexedDB holds into it. Ready() turns true once
    // that is done (whether or not there was anything); the game must not start before then.
    // `watched_`: the files in it whose changes are copied (the save file, the analytics log).
    static void Mount(const std::string& folder_, std::vector<std::string> watched_);
    static bool Ready();
    // An error reading IndexedDB (private browsing may refuse it), or "": saves then last only as
    // long as the page.
    static std::string MountError();
    // Copies the folder to IndexedDB when a watched file changed since the last look (a save
    // replaces the file, so its inode changes; the log grows); at most one copy runs at a time, and
    // one asked for meanwhile follows it. Called once a frame.
    static void SyncIfChanged();
    // Copies made so far (for the tests' trace).
    static int SyncCount();
};

}  // namespace mirabelto
