#include "platform/web/WebShare.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace mirabelto {
namespace {

// Picture bytes are copied out of the wasm memory at once: the game may overwrite the file later.
// clang-format off
EM_JS(int, web_share, (const char* text, const unsigned char* png, int pngSize), {
    const message = UTF8ToString(text);
    const bytes = pngSize > 0 ? HEAPU8.slice(png, png + pngSize) : null;
    const picture = bytes ? new File([bytes], "mirabelto.png", {type: "image/png"}) : null;
    const copy = () => {
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(message).catch((e) => console.warn("share: clipboard refused: " + e));
        else
            console.warn("share: this browser has no clipboard access");
    };
    const download = () => {
        if (!picture) return;
        const a = document.createElement("a");
        a.href = URL.createObjectURL(picture);
        a.download = picture.name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    };
    const data = picture ? {text: message, files: [picture]} : {text: message};
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        navigator.share(data).catch((e) => {
            // The player closing the sheet is an answer, not a failure to fall back from.
            if (e && e.name === "AbortError") return;
            download();
            copy();
        });
        if (Module.onShare) Module.onShare("sheet", message);
    } else {
        download();
        copy();
        if (Module.onShare) Module.onShare("download", message);
    }
    return 1;
});
// clang-format on

}  // namespace

bool WebShare::SetText(const std::string& text_) {
    std::vector<unsigned char> png;
    if (std::ifstream in{m_pictureFile, std::ios::binary})
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return web_share(text_.c_str(), png.data(), int(png.size())) != 0;
}

}  // namespace mirabelto
