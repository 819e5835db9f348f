/*
 * Fixes the target path at the call, asks for a draw, and leaves the PNG save to the end of the
 * frame, where the outcome is logged on failure and passed to the callback.
 */
#include "engine/render/ScreenCapture.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

void CaptureScreenshot(const std::string& name_, std::function<void(bool, int)> done_) {
    Engine& engine = Engine::Get();
    const std::string& data = engine.persistentDataPath();
    const std::filesystem::path name(name_);
    const std::string file_ =
        name.is_relative() && !data.empty() ? (std::filesystem::path(data) / name).string() : name_;
    engine.RequestDrawThisFrame();
    // Both values are copied in, since the caller's arguments may be gone when this runs.
    engine.AtEndOfFrame([file_, done_] {
        RenderDevice* device = Engine::Get().GetService<RenderDevice>();
        const bool ok = device && device->SavePng(file_);
        if (!ok) Log::Error("screen capture to " + file_ + " failed");
        if (done_) done_(ok, ok || !device ? 0 : device->SavePngError());
    });
}

}  // namespace mirabelto
