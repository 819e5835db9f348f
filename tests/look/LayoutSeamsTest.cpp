// Layout seams, read from the hierarchy dump (the one --dump writes) of every screen and state, at
// the reference size, in a landscape window and on a tall screen:
// - no drawn or touchable box crosses the frame's stitched inner line (a box is inside it, spans it
//   whole as a background does, or lies outside it);
// - no text crosses the stitched inner line of the panel it sits on (captions and hints);
// - the paired boxes are mirror images about the screen's centre within 2 canvas units: TIME and
//   SCORE, the round's home and retry buttons, the two sort buttons, the result board's RETRY and
//   TOP, and the REVIEW + SHARE row taken as one box;
// - the angry reaction covers the front slot;
// - without a banner the result board's buttons keep no room for one.
// With MIRABELTO_LOOK_DIR set, each dump is kept there for a person to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/HierarchyDump.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/services/AppResourceManager.h"
#include "game/ui/UIDialogHelpMain.h"
#include "platform/sdl/SdlWindow.h"
#include "sdk/ads/MobileAds.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;
using json = nlohmann::ordered_json;

namespace {
using ST = AppScene::SceneType;

// A box in its root canvas's units, from the canvas's bottom-left corner.
struct Box {
    std::string path;  // scene/object/.../object
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool text = false;
    std::string sprite;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
};

struct Canvas {
    std::string scene, name;
    float w = 0, h = 0;
    std::vector<Box> boxes;
    std::vector<Box> all;  // every shown box, drawn or not (the line's characters draw themselves)
    std::vector<std::pair<Box, Box>> textsOnPanels;  // a text and the stitched panel it sits on
};

// Pictures with a stitched line inside their edge: where its inner edge is, in the picture's own
// pixels from its left, top, right and bottom edges, and the picture's size. They are stretched over
// their boxes, so the line moves with the box.
struct Stitching {
    float left, top, right, bottom, w, h;
};
const std::map<std::string, Stitching>& stitchedPictures() {
    static const std::map<std::string, Stitching> all = {
        {"Sprite/Img/Common/Cover", {19, 19, 19, 19, 640, 1136}},
        {"Sprite/Img/Common/Panel", {29, 29, 29, 37, 560, 400}},
        {"Sprite/Img/InGamePrev/DialogPanel", {26, 26, 26, 34, 600, 200}},
    };
    return all;
}

Box innerLine(const Box& b_, const Stitching& s_) {
    Box in = b_;
    in.x0 += s_.left / s_.w * b_.w();
    in.x1 -= s_.right / s_.w * b_.w();
    in.y1 -= s_.top / s_.h * b_.h();
    in.y0 += s_.bottom / s_.h * b_.h();
    return in;
}

struct Place {
    float ox = 0, oy = 0, sx = 1, sy = 1;  // canvas = o + s * local
};

bool hasAny(const json& node_, std::initializer_list<const char*> types_) {
    for (const auto& c : node_["components"])
        for (const char* t : types_)
            if (c == t) return true;
    return false;
}

// Walks one root canvas: every active object's box, clipped by the scroll views it sits in.
void collect(const json& node_, const Place& parent_, const std::string& path_, std::optional<Box> clip_,
             std::optional<Box> panel_, Canvas& out_) {
    if (!node_["active"].get<bool>()) return;
    if (!node_.contains("rect")) return;
    const auto& t = node_["transform"];
    const auto& r = node_["rect"];
    // A tilted box (the pile's bodies) is no layout; its own rules keep it in.
    if (std::abs(t["rot"].get<float>()) > 0.01f) return;
    Place p;
    p.ox = parent_.ox + parent_.sx * t["pos"][0].get<float>();
    p.oy = parent_.oy + parent_.sy * t["pos"][1].get<float>();
    p.sx = parent_.sx * t["scale"][0].get<float>();
    p.sy = parent_.sy * t["scale"][1].get<float>();
    const float w = r["rectSize"][0], h = r["rectSize"][1], px = r["pivot"][0], py = r["pivot"][1];
    Box b;
    b.path = path_ + "/" + node_["name"].get<std::string>();
    const float ax = p.ox + p.sx * (-px * w), bx = p.ox + p.sx * ((1 - px) * w);
    const float ay = p.oy + p.sy * (-py * h), by = p.oy + p.sy * ((1 - py) * h);
    b.x0 = std::min(ax, bx), b.x1 = std::max(ax, bx), b.y0 = std::min(ay, by), b.y1 = std::max(ay, by);
    b.text = node_.contains("label");
    if (node_.contains("image")) b.sprite = node_["image"]["sprite"].get<std::string>();
    if (clip_) {
        b.x0 = std::max(b.x0, clip_->x0), b.x1 = std::min(b.x1, clip_->x1);
        b.y0 = std::max(b.y0, clip_->y0), b.y1 = std::min(b.y1, clip_->y1);
    }
    const bool shown = b.x1 > b.x0 && b.y1 > b.y0;
    if (shown) out_.all.push_back(b);
    if (shown && hasAny(node_, {"Image", "Text", "Button", "EventTrigger", "Slider"}))
        out_.boxes.push_back(b);
    // A pop-up ("+1") flies over its panel on purpose.
    if (shown && b.text && panel_ && !hasAny(node_, {"Animator"}))
        out_.textsOnPanels.emplace_back(b, *panel_);
    if (stitchedPictures().count(b.sprite)) panel_ = b;
    if (node_.value("clips", false)) clip_ = b;
    for (const auto& c : node_["children"]) collect(c, p, b.path, clip_, panel_, out_);
}

// The screen's canvases, as the dump has them (the ads SDK's own overlay is not the game's).
std::vector<Canvas> canvasesOf(const json& dump_) {
    std::vector<Canvas> out;
    for (const auto& scene : dump_["scenes"])
        for (const auto& root : scene["objects"]) {
            if (!root.contains("rect") || !hasAny(root, {"Canvas"}) || !root["active"].get<bool>()) continue;
            Canvas c;
            c.scene = scene["name"];
            c.name = root["name"];
            c.w = root["rect"]["rectSize"][0];
            c.h = root["rect"]["rectSize"][1];
            // Children are placed from the root's pivot; boxes are kept from its bottom-left.
            Place p;
            p.ox = root["rect"]["pivot"][0].get<float>() * c.w;
            p.oy = root["rect"]["pivot"][1].get<float>() * c.h;
            for (const auto& child : root["children"])
                collect(child, p, c.scene + "/" + c.name, std::nullopt, std::nullopt, c);
            out.push_back(std::move(c));
        }
    return out;
}

// Whether [a0, a1] goes over the line at [l, r]: partly inside and partly outside it.
bool crossesAxis(float a0_, float a1_, float l_, float r_) {
    constexpr float eps = 0.5f;
    const bool inside = a0_ >= l_ - eps && a1_ <= r_ + eps;
    const bool spans = a0_ <= l_ + eps && a1_ >= r_ - eps;
    return !inside && !spans;
}
bool outside(const Box& b_, const Box& in_) {
    return b_.x1 <= in_.x0 || b_.x0 >= in_.x1 || b_.y1 <= in_.y0 || b_.y0 >= in_.y1;
}

std::string show(const Box& b_) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " [%.1f..%.1f] x [%.1f..%.1f]", b_.x0, b_.x1, b_.y0, b_.y1);
    return b_.path + buf;
}

// Every object whose path ends in `/name_`, in one scene.
std::vector<Box> named(const std::vector<Canvas>& canvases_, const std::string& scene_,
                       const std::string& name_) {
    std::vector<Box> out;
    for (const Canvas& c : canvases_) {
        if (c.scene != scene_) continue;
        for (const Box& b : c.boxes) {
            const std::string tail = "/" + name_;
            if (b.path.size() >= tail.size() &&
                b.path.compare(b.path.size() - tail.size(), tail.size(), tail) == 0)
                out.push_back(b);
        }
    }
    return out;
}

struct Pair {
    const char* scene;
    std::vector<const char*> left, right;  // each side's boxes, taken together
    bool row = false;                      // one row of unlike boxes: only the whole is centred
};

Box unite(const std::vector<Canvas>& canvases_, const char* scene_, const std::vector<const char*>& names_,
          bool* found_) {
    Box u;
    bool first = true;
    for (const char* n : names_) {
        const auto boxes = named(canvases_, scene_, n);
        if (boxes.size() != 1) {
            *found_ = false;
            continue;
        }
        const Box& b = boxes[0];
        if (first) u = b;
        u.x0 = std::min(u.x0, b.x0), u.x1 = std::max(u.x1, b.x1);
        u.y0 = std::min(u.y0, b.y0), u.y1 = std::max(u.y1, b.y1);
        u.path = first ? b.path : u.path + " + " + n;
        first = false;
    }
    return u;
}

// The checks on one screen's dump; `pairs_` are the paired boxes this screen must show.
void checkScreen(const json& dump_, const std::vector<Pair>& pairs_) {
    const std::vector<Canvas> canvases = canvasesOf(dump_);
    const Canvas* cover = nullptr;
    Box frame;
    for (const Canvas& c : canvases)
        for (const Box& b : c.boxes)
            if (b.sprite == "Sprite/Img/Common/Cover") {
                cover = &c;
                frame = b;
            }
    ASSERT_NE(cover, nullptr) << "no frame round the screen";
    const Box inner = innerLine(frame, stitchedPictures().at("Sprite/Img/Common/Cover"));
    for (const Canvas& c : canvases) {
        // Canvases of one screen share their size, so the frame's line holds on each.
        ASSERT_NEAR(c.w, cover->w, 0.5f) << c.name;
        ASSERT_NEAR(c.h, cover->h, 0.5f) << c.name;
        for (const Box& b : c.boxes) {
            if (b.sprite == "Sprite/Img/Common/Cover" || outside(b, inner)) continue;
            EXPECT_FALSE(crossesAxis(b.x0, b.x1, inner.x0, inner.x1) ||
                         crossesAxis(b.y0, b.y1, inner.y0, inner.y1))
                << show(b) << " crosses the frame's inner line" << show(inner);
        }
        for (const auto& [text, panel] : c.textsOnPanels) {
            const Box line = innerLine(panel, stitchedPictures().at(panel.sprite));
            if (outside(text, line)) continue;
            EXPECT_FALSE(crossesAxis(text.x0, text.x1, line.x0, line.x1) ||
                         crossesAxis(text.y0, text.y1, line.y0, line.y1))
                << show(text) << " sits on the stitched line of " << show(line);
        }
    }
    const float centre = (inner.x0 + inner.x1) / 2;
    for (const Pair& p : pairs_) {
        bool found = true;
        const Box l = unite(canvases, p.scene, p.left, &found), r = unite(canvases, p.scene, p.right, &found);
        ASSERT_TRUE(found) << "a box of the pair " << p.left[0] << " / " << p.right[0]
                           << " is not shown once";
        SCOPED_TRACE(show(l) + " and" + show(r));
        if (p.row) {
            EXPECT_NEAR((std::min(l.x0, r.x0) + std::max(l.x1, r.x1)) / 2, centre, 2.0f)
                << "the row is off-centre";
            EXPECT_NEAR(l.cy(), r.cy(), 2.0f) << "not on one line";
            continue;
        }
        EXPECT_NEAR(l.cx() - centre, centre - r.cx(), 2.0f) << "not mirrored about the centre";
        EXPECT_NEAR(l.cy(), r.cy(), 2.0f) << "not on one line";
        EXPECT_NEAR(l.w(), r.w(), 2.0f);
        EXPECT_NEAR(l.h(), r.h(), 2.0f);
    }
}

// The angry reaction stands where the character sorted wrong stood: it covers the character now at
// the front of the line, so no angry head sits on that one's body.
void checkAngryCoversTheFrontSlot(const json& dump_) {
    std::optional<Box> face, front;
    for (const Canvas& c : canvasesOf(dump_))
        for (const Box& b : c.all) {
            auto ends = [&](const std::string& tail_) {
                return b.path.size() >= tail_.size() &&
                       b.path.compare(b.path.size() - tail_.size(), tail_.size(), tail_) == 0;
            };
            if (ends("/InGameAngry/Face")) face = b;
            // The front of the line: the largest character standing in the middle (one sorted right
            // may still be flying off to a side).
            if (ends("/Charas/Chara") && std::abs(b.cx() - c.w / 2) < 10 && (!front || b.w() > front->w()))
                front = b;
        }
    ASSERT_TRUE(face) << "no angry reaction shown";
    ASSERT_TRUE(front) << "no character at the front of the line";
    SCOPED_TRACE("angry" + show(*face) + ", front" + show(*front));
    EXPECT_LE(face->x0, front->x0 + 2);
    EXPECT_GE(face->x1, front->x1 - 2);
    EXPECT_GE(face->y1, front->y1) << "the front character's head shows above the reaction";
    // A character's box reaches a little below its feet; a head alone stops far above them.
    EXPECT_LE(face->y0, front->y0 + 60) << "the reaction does not reach down to the front slot";
}

struct Screens : ::testing::TestWithParam<IntSize> {
    std::unique_ptr<SdlWindow> window;
    test::TempDir temp;
    std::unique_ptr<test::GameHarness> game;
    std::string sizeName;

    void SetUp() override {
        SdlWindowOptions options;
        options.gameSize = GetParam();
        options.keepPortrait = true;  // as the program draws a landscape window: bars at the sides
        std::string error;
        window = SdlWindow::CreateHeadless(options, &error);
        if (!window) GTEST_SKIP() << "no software renderer: " << error;
        sizeName = std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
        game = std::make_unique<test::GameHarness>(std::vector<std::string>{}, window->ViewportSize());
        game->engine.SetService<RenderDevice>(&window->Renderer());
        game->engine.SetPersistentDataPath((temp / "data").string());
        game->Boot();
        ASSERT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
        game->Frames(30);
    }
    void TearDown() override {
        sdk::ads::Settings s = sdk::ads::MobileAds::GetSettings();
        s.fill = true;
        sdk::ads::MobileAds::SetSettings(s);
    }
    UiSystem& ui() { return *game->engine.GetSystem<UiSystem>(); }
    void press(const std::string& button_) {
        ASSERT_TRUE(ui().PressObject(button_)) << button_;
        game->Frames(40);
    }
    void key(const char* key_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key_;
        game->engine.PushInput(e);
    }
    void moveTo(ST type_, std::shared_ptr<SceneArgs> args_, int frames_) {
        AppSceneManager::Instance()->Next(type_, std::move(args_));
        ASSERT_TRUE(game->RunUntil([type_] { return test::GameHarness::SettledIn(type_); }, 1200));
        game->Frames(frames_);
    }
    json dump(const std::string& name_) {
        json d = DumpHierarchy(game->engine, DumpLabel);
        if (const char* dir = std::getenv("MIRABELTO_LOOK_DIR"); dir && *dir)
            std::ofstream(std::string(dir) + "/dump-" + name_ + "-" + sizeName + ".json") << d.dump(1);
        return d;
    }
    void check(const std::string& name_, const std::vector<Pair>& pairs_ = {}) {
        SCOPED_TRACE(name_ + " at " + sizeName);
        checkScreen(dump(name_), pairs_);
    }
    std::shared_ptr<SceneArgs> easy() {
        return std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy));
    }
};

const std::vector<Pair> roundPairs = {
    {"InGame", {"TimerPanel"}, {"ScorePanel"}},
    {"InGame", {"BtnHome"}, {"BtnRetry"}},
    {"InGame", {"BtnOba"}, {"BtnOji"}},
};
const std::vector<Pair> resultPairs = {
    {"Result", {"BtnRetry"}, {"BtnTop"}},
    {"Result", {"BtnReview"}, {"BtnShare"}, true},
};

TEST_P(Screens, NoBoxCrossesABorderAndPairsAreMirrored) {
    check("home");
    for (const char* dialog : {"BtnConfig", "BtnHowTo", "BtnGallery"}) {
        press(dialog);
        check(dialog);
        if (std::string(dialog) == "BtnHowTo")
            for (int page = 2; page <= 3; ++page) {
                press("BtnNextPage");
                check("howto-page" + std::to_string(page));
            }
        if (std::string(dialog) == "BtnGallery") {
            std::vector<HomeGallery*> galleries;
            for (Scene* s : game->engine.scenes().loadedScenes())
                for (GameObject* r : s->GetRootGameObjects())
                    r->GetComponentsInChildren<HomeGallery>(galleries);
            ASSERT_EQ(galleries.size(), 1u);
            galleries[0]->Show(9);  // "No.10": the longest caption
            game->Frames(40);
            check("gallery-card");
            key("Escape");
            game->Frames(40);
        }
        press("BtnClose");
    }
    key("Escape");
    game->Frames(40);
    check("quit-question");
    press("BtnNo");
    moveTo(ST::InGamePrev, easy(), 60);
    check("pre-game");
    moveTo(ST::InGame, easy(), 30);
    check("countdown", roundPairs);
    game->Frames(60 * 4);
    check("round", roundPairs);
    // Left and Right in turn until one is a wrong call.
    GameObject* angry = game->engine.Find("InGameAngry");
    ASSERT_NE(angry, nullptr);
    auto angryShown = [angry] {
        for (auto& child : angry->children())
            if (child->activeSelf()) return true;
        return false;
    };
    for (int i = 0; i < 12 && !angryShown(); ++i) {
        key(i % 2 ? "Right" : "Left");
        game->Frames(3);
    }
    ASSERT_TRUE(angryShown()) << "no wrong call in 12 presses";
    game->Frames(10);
    {
        SCOPED_TRACE("angry at " + sizeName);
        const json d = dump("angry");
        checkScreen(d, roundPairs);
        checkAngryCoversTheFrontSlot(d);
    }
    ASSERT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::InGameEnd); }, 60 * 40));
    game->Frames(60 * 5);
    check("pile");
    moveTo(ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12)), 60);
    check("result", resultPairs);
}

// Every dialog template, open over Home, the ones the walk above does not reach (the help line, the
// retry question, the gallery's confirmation) among them.
TEST_P(Screens, NoDialogTemplateCrossesABorder) {
    for (const char* name :
         {"DialogConfig", "DialogHowTo", "DialogHelp", "DialogRetry", "DialogGalleryConfirm", "DialogQuit"}) {
        GameObject* obj = AppResourceManager::CreatePrefab(
            std::string("Dialog/") + name, AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::UI));
        ASSERT_TRUE(obj) << name;
        UIDialog* dialog = obj->GetComponent<UIDialog>();
        ASSERT_TRUE(dialog) << name;
        if (auto* help = dynamic_cast<UIDialogHelpMain*>(dialog)) {
            help->Set("キ");
            help->Play();
        }
        bool open = false;
        dialog->In([&] { open = true; });
        ASSERT_TRUE(game->RunUntil([&] { return open; }, 120)) << name;
        game->Frames(20);
        check(std::string("template-") + name);
        game->engine.Destroy(obj);
        game->Frames(2);
    }
}

// With no banner to make room for, the buttons sit as low above the frame's line as the board's top
// stands below it: the board and its buttons are centred in the frame.
TEST_P(Screens, TheResultBoardClosesUpWithoutABanner) {
    sdk::ads::Settings s = sdk::ads::MobileAds::GetSettings();
    s.fill = false;
    sdk::ads::MobileAds::SetSettings(s);
    moveTo(ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12)), 90);
    const json d = dump("result-nofill");
    checkScreen(d, resultPairs);
    const auto canvases = canvasesOf(d);
    const auto panel = named(canvases, "Result", "Panel"), retry = named(canvases, "Result", "BtnRetry"),
               review = named(canvases, "Result", "BtnReview");
    ASSERT_EQ(panel.size(), 1u);
    ASSERT_EQ(retry.size(), 1u);
    ASSERT_EQ(review.size(), 1u);
    const Canvas* main = nullptr;
    for (const Canvas& c : canvases)
        if (c.scene == "Result" && !named({c}, "Result", "Panel").empty()) main = &c;
    ASSERT_NE(main, nullptr);
    const float above = main->h - panel[0].y1, below = std::min(retry[0].y0, review[0].y0);
    EXPECT_NEAR(above, below, 2.0f) << "room kept for a banner that never came: " << show(panel[0]) << ", "
                                    << show(review[0]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Screens,
                         ::testing::Values(IntSize{640, 1136}, IntSize{1136, 640}, IntSize{640, 1386}),
                         [](const ::testing::TestParamInfo<IntSize>& i_) {
                             return std::to_string(i_.param.w) + "x" + std::to_string(i_.param.h);
                         });

}  // namespace
