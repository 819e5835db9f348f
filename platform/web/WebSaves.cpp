/*
 * Copies a folder of the in-memory file system to IndexedDB through Emscripten's IDBFS. Mount
 * fills g_watched and starts the first read; SyncIfChanged then compares each watched file's stat
 * with its last look and asks the page script for a copy. The script keeps its progress and error
 * in Module.mirabeltoSaves, which the C++ side queries.
 */
#include "platform/web/WebSaves.h"

#include <emscripten.h>

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace mirabelto {
namespace {

// clang-format off
EM_JS(void, web_saves_mount, (const char* folder), {
    const dir = UTF8ToString(folder);
    const saves = (Module.mirabeltoSaves = {dir: dir, ready: false, error: "", changed: false,
                                             running: false, count: 0});
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    FS.syncfs(true, function(err) {
        if (err) saves.error = "IndexedDB could not be read (" + err + "); saves last only while the page is open";
        // Set after a failed read too, so an error does not leave a caller of Ready() waiting.
        saves.ready = true;
    });
});
// clang-format on

// clang-format off
EM_JS(int, web_saves_ready, (), { return Module.mirabeltoSaves && Module.mirabeltoSaves.ready ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(char*, web_saves_error, (), {
    const e = Module.mirabeltoSaves ? Module.mirabeltoSaves.error : "";
    return e ? allocateUTF8(e) : 0;
});
// clang-format on

// clang-format off
EM_JS(void, web_saves_sync, (), {
    const saves = Module.mirabeltoSaves;
    if (!saves || !saves.ready) return;
    saves.changed = true;
    if (saves.running) return;  // the copy under way runs again when it ends
    const run = function() {
        // Cleared before the copy starts, so a request during it sets the flag again; three
        // requests during one copy cause one further copy.
        saves.changed = false;
        saves.running = true;
        FS.syncfs(false, function(err) {
            saves.running = false;
            if (err) console.error("saves: IndexedDB write failed: " + err);
            else saves.count++;
            if (saves.changed) run();
        });
    };
    run();
});
// clang-format on

// clang-format off
EM_JS(int, web_saves_count, (), { return Module.mirabeltoSaves ? Module.mirabeltoSaves.count : 0; });
// clang-format on

struct Watched {
    std::string path;
    ino_t inode = 0;
    off_t size = -1;
    long long mtime = 0;
};
std::vector<Watched> g_watched;

// Whether the file looks different from the last look (and remembers how it looks now).
bool changed(Watched& w_) {
    // A missing file reads as inode 0, size -1, time 0, like a fresh Watched: one that never
    // existed is no change, a deleted one is.
    struct stat st {};
    const bool exists = stat(w_.path.c_str(), &st) == 0;
    const ino_t inode = exists ? st.st_ino : 0;
    const off_t size = exists ? st.st_size : -1;
    const long long mtime = exists ? (long long)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec : 0;
    const bool differs = inode != w_.inode || size != w_.size || mtime != w_.mtime;
    w_.inode = inode;
    w_.size = size;
    w_.mtime = mtime;
    return differs;
}

}  // namespace

void WebSaves::Mount(const std::string& folder_, std::vector<std::string> watched_) {
    g_watched.clear();
    for (std::string& name : watched_) g_watched.push_back({folder_ + "/" + std::move(name)});
    web_saves_mount(folder_.c_str());
}

bool WebSaves::Ready() {
    return web_saves_ready() != 0;
}

std::string WebSaves::MountError() {
    char* e = web_saves_error();
    if (!e) return {};
    std::string s(e);
    std::free(e);
    return s;
}

void WebSaves::SyncIfChanged() {
    // A look taken too early would be remembered while web_saves_sync refuses to copy, and the
    // change would be lost.
    if (!Ready()) return;
    bool any = false;
    // changed() comes first so || cannot skip it; a skipped file would cause a second copy on the
    // next call.
    for (Watched& w : g_watched) any = changed(w) || any;
    if (any) web_saves_sync();
}

int WebSaves::SyncCount() {
    return web_saves_count();
}

}  // namespace mirabelto
