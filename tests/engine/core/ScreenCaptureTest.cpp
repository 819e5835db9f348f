/*
 * Tests that a requested screenshot is carried out by the next engine frame and that its callback
 * learns how it went. Each test makes an Engine, gives it a fake RenderDevice as a service or
 * leaves that out, asks for a capture and runs one frame; by then the callback must have run. Its
 * two arguments are a success flag and an error number.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/core/Engine.h"
#include "engine/core/ReferenceSize.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ScreenCapture.h"
#include "support/CaptureStderr.h"

using namespace mirabelto;

namespace {
// Counts frames drawn and remembers what it was asked to save.
struct CountingDevice final : RenderDevice {
    TextureId LoadTexture(const std::string&) override { return 0; }
    IntSize TextureSize(TextureId) const override { return {}; }
    TextureId TextTexture(const std::string&, int, int, TextAlign, IntSize*) override { return 0; }
    void Draw(const Quad&) override {}
    void SetClip(const Rect&) override {}
    void EndFrame() override {}
    int frames = 0;
    std::string saved;
    // -1 means nothing was saved yet; 0 would mean a save before any drawing.
    int framesAtSave = -1;
    void BeginFrame(IntSize, Color) override { ++frames; }
    bool SavePng(const std::string& file_, std::string* = nullptr) override {
        saved = file_;
        framesAtSave = frames;
        return true;
    }
};
// Beginning a frame on the device is what raises its count. Without a device service nothing
// happens.
struct Drawer : EngineSystem {
    void OnRender() override {
        if (auto* d = Engine::Get().GetService<RenderDevice>()) d->BeginFrame(REFERENCE_SIZE, {});
    }
};
}  // namespace

TEST(ScreenCapture, SavesAfterTheFrameIsDrawnEvenWhenFramesAreNotDrawnOtherwise) {
    CountingDevice device;
    Engine engine;
    engine.SetService<RenderDevice>(&device);
    engine.AddSystem(std::make_unique<Drawer>());
    // With drawing off, the first frame leaves the count at 0, so the 1 seen at the save can only
    // come from the capture.
    engine.SetDrawEveryFrame(false);
    engine.Frame(1 / 60.f);
    EXPECT_EQ(device.frames, 0);
    bool result = false;
    CaptureScreenshot("/tmp/x.png", [&](bool ok_, int) { result = ok_; });
    engine.Frame(1 / 60.f);
    EXPECT_TRUE(result);
    EXPECT_EQ(device.saved, "/tmp/x.png");
    EXPECT_EQ(device.framesAtSave, 1);  // drawn in that very frame, before the save
    // The capture draws once and does not turn drawing back on: the count stays at 1.
    engine.Frame(1 / 60.f);
    EXPECT_EQ(device.frames, 1);
}

TEST(ScreenCapture, ReportsFailureWithoutADevice) {
    Engine engine;
    test::CaptureStderr err;
    // result starts out true, so the false expected below has to come from the callback.
    bool called = false, result = true;
    CaptureScreenshot("/tmp/y.png", [&](bool ok_, int) {
        called = true;
        result = ok_;
    });
    engine.Frame(1 / 60.f);
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
    EXPECT_NE(err.Text().find("/tmp/y.png"), std::string::npos);
}

// The capture's own result says why a picture is missing: the share notice tells a full disk from
// a folder in the way by it, never by looking for the file.
TEST(ScreenCapture, HandsOnWhyTheFileCouldNotBeWritten) {
    struct FullDisk final : NullRenderDevice {
        bool SavePng(const std::string&, std::string* = nullptr) override { return false; }
        int SavePngError() const override { return ENOSPC; }
    } device;
    Engine engine;
    engine.SetService<RenderDevice>(&device);
    test::CaptureStderr err;
    // Both start values are the opposite of what is expected, so ENOSPC must have travelled from
    // SavePngError to the callback's second argument.
    int error = 0;
    bool result = true;
    CaptureScreenshot("/tmp/z.png", [&](bool ok_, int error_) {
        result = ok_;
        error = error_;
    });
    engine.Frame(1 / 60.f);
    EXPECT_FALSE(result);
    EXPECT_EQ(error, ENOSPC);
}
