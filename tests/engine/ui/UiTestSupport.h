// Shared pieces of the UI tests: a fresh engine with the UI installed, trees from JSON strings, and
// a render device that records what it is asked to draw.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ReferenceSize.h"
#include "engine/render/RenderDevice.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/NodeBuilder.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"

namespace mirabelto::test {

// Remembers every call; textures get ids in load order; text textures are 10 px per byte wide and
// `pixelSize` high (one line), so placement can be checked without a font.
class RecordingRenderDevice final : public RenderDevice {
  public:
    struct Drawn {
        Quad quad;
        std::string texture;  // the file or "text:<text>", empty for a plain fill
        Rect clip;            // the clip in effect (empty: none)
    };

    void BeginFrame(IntSize size_, Color) override {
        frameSize = size_;
        drawn.clear();
        m_clip = {};
        ++frames;
    }
    TextureId LoadTexture(const std::string& file_) override {
        loaded.push_back(file_);
        return idOf(file_);
    }
    IntSize TextureSize(TextureId) const override { return {64, 64}; }
    TextureId TextTexture(const std::string& utf8_, int pixelSize_, int wrapWidth_, TextAlign align_,
                          IntSize* size_, FontStyle style_) override {
        lastTextPixelSize = pixelSize_;
        lastTextAlign = align_;
        lastTextStyle = style_;
        lastWrapWidth = wrapWidth_;
        if (size_) *size_ = {int(utf8_.size()) * 10, pixelSize_};
        return idOf("text:" + utf8_);
    }
    void Draw(const Quad& quad_) override {
        std::string name;
        for (auto& [n, id] : m_ids)
            if (id == quad_.texture) name = n;
        drawn.push_back({quad_, name, m_clip});
    }
    void SetClip(const Rect& clip_) override { m_clip = clip_; }
    void EndFrame() override { ++endedFrames; }
    bool SavePng(const std::string&, std::string* = nullptr) override { return false; }

    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (auto& d : drawn) out.push_back(d.texture);
        return out;
    }

    IntSize frameSize;
    std::vector<Drawn> drawn;
    std::vector<std::string> loaded;  // every LoadTexture call, in order
    int frames = 0, endedFrames = 0;
    int lastTextPixelSize = 0, lastWrapWidth = -1;
    TextAlign lastTextAlign = TextAlign::Left;
    FontStyle lastTextStyle = FontStyle::Regular;

  private:
    TextureId idOf(const std::string& key_) {
        auto [it, added] = m_ids.emplace(key_, TextureId(m_ids.size() + 1));
        return it->second;
    }
    std::map<std::string, TextureId> m_ids;
    Rect m_clip;
};

class UiTest : public ::testing::Test {
  protected:
    UiTest() : ui(InstallUi(engine)) {
        RegisterEngineComponents(engine.registry());
        engine.SetService<Screen>(&screen);
    }

    GameObject* Build(const std::string& json_, Scene* scene_ = nullptr) {
        return NodeBuilder::Build(nlohmann::json::parse(json_), scene_, "test");
    }
    // A root canvas (REFERENCE_CANVAS, match 0) with a raycaster and the given children.
    GameObject* BuildCanvas(const std::string& name_, int sortOrder_, const std::string& children_,
                            Scene* scene_ = nullptr) {
        return Build(R"({ "name": ")" + name_ + R"(", "rect": {}, "components": [
            { "type": "Canvas", "sortOrder": )" +
                         std::to_string(sortOrder_) + R"( },
            { "type": "CanvasScaler" }, { "type": "GraphicRaycaster" } ],
            "children": [ )" +
                         children_ + " ] }",
                     scene_);
    }
    GameObject* AddEventSystem() {
        return Build(R"({ "name": "EventSystem", "components": [ { "type": "EventSystem" } ] })");
    }

    // Canvas units of the reference screen -> pixels (y-down).
    static Vec2 Px(float x_, float y_) { return {x_, REFERENCE_CANVAS.y - y_}; }
    void Tap(Vec2 screen_) {
        ui.PointerDown(screen_);
        ui.PointerUp(screen_);
    }

    Screen screen;
    Engine engine;
    UiSystem& ui;
};

// A JSON child node: a full-size-free rectangle with an Image and a Button that counts its clicks
// into `clicks_[name_]`.
inline std::string ButtonNode(const std::string& name_, float x_, float y_, float w_, float h_,
                              const std::string& children_ = "") {
    return R"({ "name": ")" + name_ +
           R"(", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [)" +
           std::to_string(x_) + "," + std::to_string(y_) + R"(], "size": [)" + std::to_string(w_) + "," +
           std::to_string(h_) +
           R"(] }, "components": [ { "type": "Image" }, { "type": "Button" } ], "children": [ )" + children_ +
           " ] }";
}

}  // namespace mirabelto::test
