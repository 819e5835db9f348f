/*
 * Checks the sizes and positions that canvas scaling, anchored rectangles and grid layout produce,
 * with y growing upwards from the canvas's bottom edge. Tests build a canvas from JSON nodes, and
 * the placement tests look elements up by name and compare their rectangles, mapped into canvas
 * units, with numbers worked out by hand. The screen size is shared fixture state, so a test that
 * changes it must run a frame before it reads nested rectangles again.
 */
#include "UiTestSupport.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {

// One row of the scaler table: a screen in pixels, the match value, and the canvas size in units
// expected from them.
struct ScalerCase {
    IntSize screen;
    float match;
    Vec2 canvas;
};

struct LayoutTest : UiTest {
    // The element's rectangle in canvas units.
    Rect CanvasRect(const std::string& name_) {
        // EXPECT_NE does not end the test, so the early return keeps a missing name from being
        // dereferenced below. The element must sit under a canvas, because the root canvas is used
        // unchecked.
        GameObject* o = Engine::Get().Find(name_);
        EXPECT_NE(o, nullptr) << name_;
        if (!o) return {};
        Canvas* c = Canvas::RootCanvasOf(*o);
        const Affine2 m = Canvas::CanvasMatrix(*o, c->gameObject());
        const Rect r = o->rectTransform()->LocalRect();
        // Mapping two opposite corners is enough for moved and scaled elements; a rotated one
        // would not be described by them.
        const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y + r.h});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};

void ExpectRect(const Rect& got_, const Rect& want_, const std::string& what_) {
    EXPECT_NEAR(got_.x, want_.x, 1e-3) << what_;
    EXPECT_NEAR(got_.y, want_.y, 1e-3) << what_;
    EXPECT_NEAR(got_.w, want_.w, 1e-3) << what_;
    EXPECT_NEAR(got_.h, want_.h, 1e-3) << what_;
}

}  // namespace

TEST_F(LayoutTest, ScalerSizesTheCanvasForEachScreen) {
    // Match 0 fits the width and match 1 the height. For 1080 x 2160, 1080 / 640 = 1.6875 pixels a
    // unit gives a height of 2160 / 1.6875 = 1280, while 2160 / 1136 gives a width of 568. At 320
    // x 568 both ratios are 0.5, so the blend changes nothing.
    const ScalerCase cases[] = {
        {{640, 1136}, 0, {640, 1136}},  {{640, 1136}, 1, {640, 1136}},   {{1080, 2160}, 0, {640, 1280}},
        {{1080, 2160}, 1, {568, 1136}}, {{320, 568}, 0.5f, {640, 1136}}, {{768, 1024}, 0, {640, 853.333f}},
        {{768, 1024}, 1, {852, 1136}},
    };
    GameObject* root = BuildCanvas("C", 0, "");
    auto* scaler = root->GetComponent<CanvasScaler>();
    auto* canvas = root->GetComponent<Canvas>();
    for (const ScalerCase& c : cases) {
        screen.size = c.screen;
        scaler->SetMatchWidthOrHeight(c.match);
        const std::string what = std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h) + " match " +
                                 std::to_string(c.match);
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.match);
        const Vec2 size = canvas->Size();
        EXPECT_NEAR(size.x, c.canvas.x, 0.01) << what;
        EXPECT_NEAR(size.y, c.canvas.y, 0.01) << what;
        // The root rectangle follows at once, and the canvas maps onto the whole screen.
        EXPECT_NEAR(root->rectTransform()->Size().x, c.canvas.x, 0.01) << what;
        // Canvas y runs up and screen y runs down, so the canvas's top right corner lands on
        // screen y 0.
        const Vec2 topRight = canvas->ToScreen(size);
        EXPECT_NEAR(topRight.x, float(c.screen.w), 0.01) << what;
        EXPECT_NEAR(topRight.y, 0, 0.01) << what;
    }
    // A match above the range is clamped to 1.
    scaler->SetMatchWidthOrHeight(3);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 1);
}

// Anchors, pivots and sizes of nested elements give the expected rectangles in canvas units, and
// follow the canvas when the screen changes.
TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectangles) {
    BuildCanvas("C", 0, R"(
        { "name": "Stretch", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [-40,-100], "pos": [0, 10] },
          "children": [
            { "name": "TopBar", "rect": { "anchorMin": [0,1], "anchorMax": [1,1], "pivot": [0.5,1], "size": [0,80] } },
            { "name": "Corner", "rect": { "anchorMin": [1,0], "anchorMax": [1,0], "pivot": [1,0], "pos": [-10,10], "size": [50,60] } },
            { "name": "Centre", "rect": { "pivot": [0,0], "pos": [5,0], "size": [100,40] } } ] },
        { "name": "Scaled", "rect": { "pos": [0,0], "size": [100,100], "scale": [2,0.5] } })");
    // Stretch is 640 - 40 by 1136 - 100, centred on (320, 568 + 10), so its lower left corner is
    // (20, 60). TopBar hangs from its top edge at 1096, hence 1016.
    ExpectRect(CanvasRect("Stretch"), {20, 60, 600, 1036}, "Stretch");
    ExpectRect(CanvasRect("TopBar"), {20, 1016, 600, 80}, "TopBar");
    ExpectRect(CanvasRect("Corner"), {560, 70, 50, 60}, "Corner");
    ExpectRect(CanvasRect("Centre"), {325, 578, 100, 40}, "Centre");
    // Scaling works about the central pivot (320, 568): 100 x 100 becomes 200 x 50, starting at
    // (220, 543).
    ExpectRect(CanvasRect("Scaled"), {220, 543, 200, 50}, "Scaled");

    screen.size = {1080, 2160};  // a 640 x 1280 canvas
    engine.Frame(1.0f / 60);     // canvases follow the screen once a frame
    ExpectRect(CanvasRect("Stretch"), {20, 60, 600, 1180}, "Stretch on a tall screen");
    ExpectRect(CanvasRect("TopBar"), {20, 1160, 600, 80}, "TopBar on a tall screen");
}

// A local position set on a rectangle reads back as it was set: exactly when the anchor point is
// the parent's origin, whatever the rectangle's earlier position (motion code compares positions).
TEST_F(LayoutTest, ALocalPositionReadsBackAsSet) {
    BuildCanvas("C", 0, R"(
        { "name": "Box", "rect": { "size": [300,200] }, "children": [
            { "name": "Mover", "rect": { "pivot": [0.5,0], "size": [80,1000] } },
            { "name": "Cornered", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "size": [10,10] } } ] })");
    Transform& mover = Engine::Get().Find("Mover")->transform();
    // The steps run on one object, large values before small ones, so a rounding remainder left by
    // an earlier position would break the exact comparison.
    const Vec3 steps[] = {{294.0f, -1042.3711f, -20}, {0, 0.1f, -3}, {-7.0f, 1000.3f, 0}, {0, 127.4f, -9}};
    for (const Vec3& p : steps) {
        mover.SetLocalPosition(p);
        EXPECT_EQ(mover.localPosition(), p);
    }
    Transform& cornered = Engine::Get().Find("Cornered")->transform();
    // This anchor is the parent's corner, (-150, -100) from its centre, so x and y pass through an
    // offset and may round; z does not and is compared exactly.
    cornered.SetLocalPosition({1, 2, 3});
    const Vec3 got = cornered.localPosition();
    EXPECT_FLOAT_EQ(got.x, 1);
    EXPECT_FLOAT_EQ(got.y, 2);
    EXPECT_EQ(got.z, 3);
}

// Rows of cells from the top-left, as many columns as fit (or a fixed count); inactive children
// leave no gap.
TEST_F(LayoutTest, GridLaysChildrenOutInRows) {
    std::string cells;
    for (int i = 0; i < 5; ++i)
        cells += std::string(i ? "," : "") + R"({ "name": "Cell)" + std::to_string(i) + R"(", "rect": {} })";
    BuildCanvas("C", 0,
                R"({ "name": "Grid", "rect": { "anchorMin": [0,1], "anchorMax": [0,1], "pivot": [0,1],
        "pos": [0,0], "size": [350,400] }, "components": [ { "type": "GridLayoutGroup", "cellSize": [100,50],
        "spacing": [10,20], "padding": [5,5,8,0] } ], "children": [ )" +
                    cells + "] }");
    GameObject* grid = Engine::Get().Find("Grid");
    auto* layout = grid->GetComponent<GridLayoutGroup>();
    EXPECT_EQ(layout->ColumnCount(), 3);  // (350 - 10 + 10) / 110
    // Cells step by 110 across and 70 down, after a padding of 5 on the left and 8 at the top.
    ExpectRect(CanvasRect("Cell0"), {5, REFERENCE_CANVAS.y - 8 - 50, 100, 50}, "Cell0");
    ExpectRect(CanvasRect("Cell2"), {225, REFERENCE_CANVAS.y - 8 - 50, 100, 50}, "Cell2");
    ExpectRect(CanvasRect("Cell3"), {5, REFERENCE_CANVAS.y - 8 - 120, 100, 50}, "Cell3");
    EXPECT_NEAR(layout->PreferredSize().y, 8 + 50 + 20 + 50, 1e-3);

    grid->child(1)->SetActive(false);
    // With Cell1 inactive, the cells 0, 2, 3 and 4 fill two columns, so Cell2 takes the second
    // slot at x = 5 + 110.
    layout->SetConstraintCount(2).LayoutNow();
    ExpectRect(CanvasRect("Cell2"), {115, REFERENCE_CANVAS.y - 8 - 50, 100, 50},
               "Cell2 moved up into the gap");
    ExpectRect(CanvasRect("Cell4"), {115, REFERENCE_CANVAS.y - 8 - 120, 100, 50}, "Cell4 beside Cell3");
}
