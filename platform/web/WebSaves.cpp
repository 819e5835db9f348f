#include "platform/web/WebSaves.h"

#include <emscripten.h>

#include <cstdlib>

namespace mirabelto {
namespace {

// clang-format off
EM_JS(void, web_saves_mount, (const char* folder), {
    const dir = UTF8ToString(folder);
    const saves = (Module.mirabeltoSaves = {dir: dir, ready: false, error: "", changed: false,
                                             running: false, again: false, count: 0});
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    const inFolder = (p) => typeof p === "string" && (p === dir || p.startsWith(dir + "/"));
    // A rename finishes a save; analytics appends.
    const previous = Object.assign({}, FS.trackingDelegate);
    FS.trackingDelegate["onMovePath"] = (from, to) => {
        if (inFolder(to)) saves.changed = true;
        if (previous.onMovePath) previous.onMovePath(from, to);
    };
    FS.trackingDelegate["onWriteToFile"] = (path, bytes) => {
        if (inFolder(path)) saves.changed = true;
        if (previous.onWriteToFile) previous.onWriteToFile(path, bytes);
    };
    FS.syncfs(true, (err) => {
        if (err) saves.error = "IndexedDB could not be read (" + err + "); saves last only while the page is open";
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
    if (!saves || !saves.ready || !saves.changed) return;
    if (saves.running) {
        saves.again = true;
        return;
    }
    const run = () => {
        saves.changed = false;
        saves.running = true;
        FS.syncfs(false, (err) => {
            saves.running = false;
            if (err) console.error("saves: IndexedDB write failed: " + err);
            else saves.count++;
            if (saves.again || saves.changed) {
                saves.again = false;
                saves.changed = true;
                run();
            }
        });
    };
    run();
});
// clang-format on

// clang-format off
EM_JS(int, web_saves_count, (), { return Module.mirabeltoSaves ? Module.mirabeltoSaves.count : 0; });
// clang-format on

}  // namespace

void WebSaves::Mount(const std::string& folder_) {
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
    web_saves_sync();
}

int WebSaves::SyncCount() {
    return web_saves_count();
}

}  // namespace mirabelto
