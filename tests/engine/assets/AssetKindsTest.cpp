/*
 * Loads assets of several kinds from the fixture folder through an engine's AssetStore and checks
 * what comes back: sizes read from PNG headers, sprites and atlases, tables, sounds, clips and
 * controllers. The asset tests share a fixture whose engine is built anew for each test, so the
 * store starts empty and its cached entries can be counted exactly. Paths are relative to the
 * content root and carry no file extension. A malformed asset shows as a null result plus one
 * logged error, while a second request for a cached asset gives the same pointer.
 */
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AnimatorController.h"
#include "engine/assets/DataTable.h"
#include "engine/assets/PngSize.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/audio/AudioClipAsset.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/TemplateAsset.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;

namespace {

const std::string Root = MIRABELTO_TEST_FIXTURES "/assets";

class AssetKinds : public ::testing::Test {
  protected:
    // The root has to be set before the first Load, since the tests name their assets relative to
    // it.
    void SetUp() override {
        engine.assets().SetRoots({Root});
        RegisterEngineComponents(engine.registry());
    }
    Engine engine;
};

// The first 24 bytes of a PNG, as far as its IHDR size; enough for the header check.
std::string pngHeader(std::uint32_t w_, std::uint32_t h_) {
    // The explicit length of 16 is needed because the text holds NUL bytes: without it the string
    // would end after the eight signature bytes, at the first \0.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores integers with the highest byte first, so the shift runs from 24 down to 0: 65536
    // becomes the bytes 0, 1, 0, 0.
    for (const std::uint32_t v : {w_, h_})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    // With 16 bytes of prefix, 8 of sizes and 17 of zeros the result has 41 bytes, so the size
    // fields do not end the file.
    return s + std::string(17, '\0');
}

bool endsWith(const std::string& s_, const std::string& tail_) {
    // The length test must come first: the sizes are unsigned, so a tail longer than the string
    // would make the subtraction wrap around.
    return s_.size() >= tail_.size() && s_.compare(s_.size() - tail_.size(), tail_.size(), tail_) == 0;
}

}  // namespace

TEST(PngSize, ReadsTheHeaderAndRejectsWhatIsNotAPng) {
    struct Case {
        const char* file;
        int w, h;
        const char* why;
    };
    // A width of 0 marks a file that must be refused, and `why` then holds the exact reason
    // expected.
    const Case cases[] = {
        {"Sprite/Img/Background/DeviceWall.png", 64, 36, ""},
        {"SpriteAtlas/InGame.png", 400, 260, ""},
        {"Sprite/Img/NotPng.png", 0, 0, "is not a PNG"},
        {"Sprite/Img/Truncated.png", 0, 0, "is too short to be a PNG"},
        {"Sprite/Img/Absent.png", 0, 0, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string why;
        auto size = ReadPngSize(Root + "/" + c.file, &why);
        if (c.w) {
            // An ASSERT, because the next line dereferences the optional; a failure here ends the
            // whole test, later cases included.
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(*size, (IntSize{c.w, c.h}));
        } else {
            EXPECT_FALSE(size.has_value());
            EXPECT_EQ(why, c.why);
        }
    }
}

// A header claiming more than a texture can hold is refused before any decoder would allocate it.
TEST(PngSize, RefusesSizesBeyondATexture) {
    test::TempDir dir;
    // The side limit is tested from both sides: MaxTextureSide passes and one more is refused, in
    // either direction. 65536 x 65536 is 2^32, which would wrap to 0 in a 32-bit product, and
    // 0xffffffff would turn into -1 as a signed int, so neither may slip through a careless check.
    const struct {
        std::uint32_t w, h;
        const char* why;
    } cases[] = {
        {MaxTextureSide, MaxTextureSide, ""}, {1, MaxTextureSide, ""},
        {65536, 65536, PngTooLarge},          {MaxTextureSide + 1, 1, PngTooLarge},
        {1, MaxTextureSide + 1, PngTooLarge}, {0xffffffffu, 2, PngTooLarge},
        {0, 5, "declares an invalid size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::string why;
        const auto size = ReadPngSize(dir.Write("p.png", pngHeader(c.w, c.h)).string(), &why);
        // An empty reason marks a size that must be accepted.
        if (*c.why) {
            EXPECT_FALSE(size);
            EXPECT_EQ(why, c.why);
        } else {
            ASSERT_TRUE(size) << why;
            // The casts lose nothing here, as accepted sides are no larger than MaxTextureSide.
            EXPECT_EQ(*size, (IntSize{int(c.w), int(c.h)}));
        }
    }
}

TEST_F(AssetKinds, PngSpriteCoversItsWholeImage) {
    auto sprite = engine.assets().Load<Sprite>("Sprite/Img/Background/DeviceWall");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "DeviceWall");
    // Just the tail is compared, because the front of the path depends on where the fixtures lie
    // on the build machine.
    EXPECT_TRUE(endsWith(sprite->textureFile(), "Sprite/Img/Background/DeviceWall.png"));
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 64, 36}));
    EXPECT_EQ(sprite->size(), (Vec2{64, 36}));
    EXPECT_EQ(sprite->pivot(), (Vec2{0.5f, 0.5f}));
    // Comparing pointers, not contents: the second Load must return the cached sprite, not an
    // equal one.
    EXPECT_EQ(engine.assets().Load<Sprite>("Sprite/Img/Background/DeviceWall"), sprite);
}

TEST_F(AssetKinds, AtlasHandsOutSharedSpritesByName) {
    auto atlas = engine.assets().Load<SpriteAtlas>("SpriteAtlas/InGame");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->imageSize(), (IntSize{400, 260}));
    // The vectors are compared element by element, so the order of the names counts too.
    EXPECT_EQ(atlas->SpriteNames(), (std::vector<std::string>{"normal_1", "normal_2"}));

    auto second = atlas->GetSprite("normal_2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name(), "normal_2");
    // Position first, then width and height: the sprite starts at the middle of the 400 pixel wide
    // image and is 200 x 130, which size() must repeat.
    EXPECT_EQ(second->rect(), (Rect{200, 0, 200, 130}));
    EXPECT_EQ(second->size(), (Vec2{200, 130}));
    EXPECT_EQ(second->pivot(), (Vec2{0.5f, 0}));
    EXPECT_EQ(second->textureFile(), atlas->imageFile());
    EXPECT_TRUE(endsWith(atlas->imageFile(), "SpriteAtlas/InGame.png"));
    // This pivot differs from that of normal_2, which shows that pivots are kept per sprite.
    EXPECT_EQ(atlas->GetSprite("normal_1")->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(atlas->GetSprite("normal_2"), second);
    EXPECT_EQ(atlas->GetSprite("normal_3"), nullptr);

    AssetStore& store = engine.assets();
    // The part before '#' names the atlas and the part after it the sprite; if either is unknown,
    // the result is null.
    EXPECT_EQ(SpriteAtlas::LoadSprite(store, "SpriteAtlas/InGame#normal_2"), second);
    EXPECT_EQ(SpriteAtlas::LoadSprite(store, "SpriteAtlas/InGame#normal_3"), nullptr);
    EXPECT_EQ(SpriteAtlas::LoadSprite(store, "SpriteAtlas/Elsewhere#normal_1"), nullptr);
    // Without a '#' the path is loaded as a plain sprite and shares the store's cached instance.
    EXPECT_EQ(SpriteAtlas::LoadSprite(store, "Sprite/Img/Background/DeviceWall"),
              store.Load<Sprite>("Sprite/Img/Background/DeviceWall"));
}

TEST_F(AssetKinds, MalformedAssetsGiveNothingWithOneErrorLine) {
    AssetStore& store = engine.assets();
    using Loader = std::function<bool(const std::string&)>;
    // The loaders reduce differently typed results to a bool, so that one table can drive all the
    // asset kinds. Each captures the store by reference.
    const Loader atlas = [&](const std::string& p_) { return bool(store.Load<SpriteAtlas>(p_)); };
    const Loader sprite = [&](const std::string& p_) { return bool(store.Load<Sprite>(p_)); };
    const Loader table = [&](const std::string& p_) { return bool(store.Load<DataTable>(p_)); };
    const Loader clip = [&](const std::string& p_) { return bool(store.Load<AnimationClip>(p_)); };
    const Loader controller = [&](const std::string& p_) { return bool(store.Load<AnimatorController>(p_)); };
    const Loader templ = [&](const std::string& p_) { return bool(store.Load<TemplateAsset>(p_)); };
    // The same file may stand under several loaders: ScriptableObject/Broken must fail as a table,
    // as a clip and as a template.
    const std::pair<const Loader*, const char*> cases[] = {
        {&atlas, "SpriteAtlas/Broken/BadJson"},
        {&atlas, "SpriteAtlas/Broken/NoImage"},
        {&atlas, "SpriteAtlas/Broken/Escape"},
        {&atlas, "SpriteAtlas/Broken/Climb"},
        {&atlas, "SpriteAtlas/Broken/MissingImage"},
        {&atlas, "SpriteAtlas/Broken/Outside"},
        {&atlas, "SpriteAtlas/Broken/BadRect"},
        {&sprite, "Sprite/Img/NotPng"},
        {&sprite, "Sprite/Img/Truncated"},
        {&table, "ScriptableObject/Broken"},
        {&clip, "Animator/Broken/UnknownProperty"},
        {&clip, "Animator/Broken/KeysOutOfOrder"},
        {&clip, "Animator/Broken/NoKeys"},
        {&clip, "Animator/Broken/NegativeLength"},
        {&clip, "Animator/Broken/EventWithoutFunction"},
        {&clip, "ScriptableObject/Broken"},
        {&controller, "Animator/Broken/StateWithoutClip"},
        {&controller, "Animator/Broken/DuplicateState"},
        {&templ, "Prefab/Broken"},
        {&templ, "ScriptableObject/Broken"},
    };
    for (const auto& [load, path] : cases) {
        SCOPED_TRACE(path);
        // Made anew for each case and before the load, so that the count below covers this one
        // load.
        test::LogLines log;
        EXPECT_FALSE((*load)(path));
        const auto errors = log.Errors();
        // Must stop the test on a mismatch, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    }
    // Failed loads leave no entry behind, nor does a failed controller leave clips in the cache.
    EXPECT_EQ(store.CachedCount(), 0u);
}

TEST_F(AssetKinds, PathsOutsideTheContentRootAreRefused) {
    // Proves that the target can be reached through "..", so the null results below come from
    // refusing the path and not from an absent file.
    ASSERT_TRUE(std::filesystem::exists(Root + "/../assets/ScriptableObject/Level_1.json"));
    // Even a path whose ".." leads back inside the root is refused, as are an absolute path and an
    // empty one.
    const std::string refused[] = {
        "../assets/ScriptableObject/Level_1",
        "ScriptableObject/../ScriptableObject/Level_1",
        "ScriptableObject/..",
        Root + "/ScriptableObject/Level_1",
        "",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(engine.assets().Load<DataTable>(path), nullptr);
    }
    // The counter-check: the same table loads once its path is plain.
    EXPECT_TRUE(engine.assets().Load<DataTable>("ScriptableObject/Level_1"));
}

TEST_F(AssetKinds, TablesAndSoundsLoad) {
    auto level = engine.assets().Load<DataTable>("ScriptableObject/Level_1");
    ASSERT_TRUE(level);
    // The fallback of 0 differs from the expected 30, so a missing key fails the test.
    EXPECT_EQ(level->data().value("time", 0), 30);
    EXPECT_EQ(level->data()["charas"][1], "normal_2");

    auto sound = engine.assets().Load<AudioClipAsset>("Audio/SE/se_ok");
    ASSERT_TRUE(sound && sound->clip());
    EXPECT_EQ(sound->clip()->Name(), "se_ok");
    EXPECT_EQ(sound->clip()->FrameCount(), 400u);
}

TEST_F(AssetKinds, ControllerListsItsClipsInStateOrderAndCopiesShareThem) {
    test::LogLines log;
    auto controller = engine.assets().Load<AnimatorController>("Animator/Test/Test");
    ASSERT_TRUE(controller);
    // The state whose clip is missing stays, and says so once.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Animator/Test/NoSuchClip"), std::string::npos);
    EXPECT_TRUE(controller->FindState("Lost"));
    std::vector<std::string> names;
    for (auto& clip : controller->Clips()) names.push_back(clip->name());
    // Five states would be too many here: "Lost" stays findable but has no clip, so it adds
    // nothing to this list.
    EXPECT_EQ(names, (std::vector<std::string>{"Move", "Panel", "Blink", "Slow"}));
    EXPECT_EQ(controller->Clips()[0], engine.assets().Load<AnimationClip>("Animator/Test/Move"));

    // A copy is a separate controller object, yet its states point at the same clip objects, so no
    // clip is loaded or duplicated again.
    auto copy = controller->Copy();
    EXPECT_NE(copy, controller);
    ASSERT_EQ(copy->states().size(), controller->states().size());
    for (std::size_t i = 0; i < copy->states().size(); ++i) {
        EXPECT_EQ(copy->states()[i].name, controller->states()[i].name);
        EXPECT_EQ(copy->states()[i].clip, controller->states()[i].clip);
    }
}

TEST_F(AssetKinds, ReleaseUnusedDropsOnlyWhatNothingHolds) {
    AssetStore& store = engine.assets();
    auto controller = store.Load<AnimatorController>("Animator/Test/Test");  // caches its 4 clips too
    auto table = store.Load<DataTable>("ScriptableObject/Level_1");
    store.Load<Sprite>("Sprite/Img/Background/DeviceWall");  // nobody keeps it
    // A raw pointer does not keep the table alive; it serves to show later that the cached table
    // was not dropped and read again.
    const DataTable* tableAddress = table.get();
    // One controller, its four clips, one table and one sprite make seven.
    ASSERT_EQ(store.CachedCount(), 7u);

    EXPECT_EQ(store.ReleaseUnused(), 1u);  // the sprite; the clips are held by the controller
    EXPECT_EQ(store.CachedCount(), 6u);
    EXPECT_EQ(store.Load<DataTable>("ScriptableObject/Level_1").get(), tableAddress);

    // With these two references gone nothing outside the store holds the table or the controller,
    // and the clips are held by the controller alone.
    table.reset();
    controller.reset();
    // The clips go in the same call as the controller that held them.
    EXPECT_EQ(store.ReleaseUnused(), 6u);
    EXPECT_EQ(store.CachedCount(), 0u);
}
