/*
 * Drives a pooled scroll list inside a booted game and checks that a small set of item objects
 * stands in for any number of rows. The fixture waits for the Home scene, builds the list from
 * JSON under the System canvas, and records in a map which index each item object was last filled
 * with. The tests then scroll by index or by moving the content directly, and compare each active
 * item's position with the recorded index. Pool size, top row and content height are checked
 * against numbers worked out from the view height and column count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/ui/UIScrollView.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
// A vertical list in a view 600 wide and `height_` high, items 200 × 100 (ItemScale 100).
struct List : ::testing::Test {
    test::GameHarness game{{MIRABELTO_TEST_FIXTURES "/assets"}};
    std::map<const GameObject*, int> shown;  // the index each item was last filled with
    int fills = 0;

    void SetUp() override {
        game.Boot();
        // Home has to be settled before a test body runs, because make() takes its canvas from
        // AppSceneCommon. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
    }
    UIScrollView* make(float height_, int columns_, int count_) {
        // Built from a layout, as a screen would carry it.
        auto t = TemplateAsset::FromJson(
            nlohmann::json::parse(R"({"name":"List","rect":{"size":[600,)" + std::to_string(height_) + R"(]},
            "components":[{"type":"ScrollRect","content":"Content","horizontal":false,"inertia":false},
                          {"type":"UIScrollView","m_content":"Content","m_scrollRect":"","m_columns":)" +
                                  std::to_string(columns_) + R"(}],
            "children":[{"name":"Content","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,0]}}]})"),
            "Prefab/Test/List");
        GameObject* obj = t->Instantiate();
        SceneObjectExtensions::SetParent(obj, AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::System));
        auto* list = obj->GetComponent<UIScrollView>();
        // The key is the item object, so when the pool reuses an item its new index overwrites the
        // old one.
        list->SetUp("Test/ListItem", count_, [this](int index_, GameObject* item_) {
            shown[item_] = index_;
            ++fills;
        });
        return list;
    }
    static RectTransform& content(UIScrollView* list_) {
        // Relies on Content being the first child in the layout built by make().
        return *list_->gameObject().child(0)->rectTransform();
    }
    // Every active item shows the index of the place it sits at.
    ::testing::AssertionResult consistent(UIScrollView* list_, int columns_) {
        for (const Ref<GameObject>& ref : list_->items()) {
            GameObject* item = ref.Get();
            if (!item || !item->activeSelf()) continue;
            const Vec2 p = item->rectTransform()->anchoredPosition();
            // Items lie below the content's top, so y is negative: -600 gives row 6.
            const int row = int(std::lround(-p.y / 100));
            // Column centres lie at x = 100, 300 and 500. For 300 the sum is 1 + 0.5, which
            // truncates to column 1.
            const int column = columns_ > 1 ? int((p.x - 100) / 200 + 0.5f) : 0;
            // An item that was never filled reads as 0 here, so it fails anywhere but at the first
            // place.
            if (shown[item] != row * columns_ + column)
                return ::testing::AssertionFailure() << "item " << item->name() << " at row " << row
                                                     << " column " << column << " shows " << shown[item];
        }
        return ::testing::AssertionSuccess();
    }
};
}  // namespace

TEST_F(List, TenItemsInOneColumnAndFourRows) {
    UIScrollView* list = make(350, 1, 10);  // 3.5 rows: 4 visible
    EXPECT_FLOAT_EQ(list->ItemScale(), 100);
    EXPECT_EQ(list->dispRow(), 4);
    // The pool holds four rows more than are visible: 4 + 4 = 8 items in one column.
    EXPECT_EQ(list->createdCount(), 8u);
    EXPECT_FLOAT_EQ(content(list).Size().y, 1000);
    EXPECT_TRUE(consistent(list, 1));

    list->Move(9);
    EXPECT_EQ(list->rowNo(), 6);
    // The last top row is 10 - 4 = 6, and the extra half row brings the content to its very end:
    // 1000 - 350 = 650.
    EXPECT_FLOAT_EQ(content(list).anchoredPosition().y, 6 * 100 + 100 * 0.5f);
    EXPECT_EQ(list->createdCount(), 8u);
    int active = 0;
    for (const Ref<GameObject>& item : list->items()) active += item->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 4);  // rows 6 to 9; the other four are past the data
    EXPECT_TRUE(consistent(list, 1));

    list->Move(10);  // past the data: nothing
    EXPECT_EQ(list->rowNo(), 6);
}

TEST_F(List, TenItemsInThreeColumnsAndTwoRows) {
    UIScrollView* list = make(150, 3, 10);  // 1.5 rows: 2 visible, pool 3 × 6
    EXPECT_EQ(list->dispCnt(), 18);
    // The pool could hold 18, but no more items are created than there is data.
    EXPECT_EQ(list->createdCount(), 10u);
    // Ten items in three columns need four rows, the last holding one item.
    EXPECT_FLOAT_EQ(content(list).Size().y, 400);
    EXPECT_TRUE(consistent(list, 3));

    list->Move(9);
    // Item 9 is in row 3, but the top row stops at 4 - 2 = 2 so that the view stays filled.
    EXPECT_EQ(list->rowNo(), 2);
    EXPECT_FLOAT_EQ(content(list).anchoredPosition().y, 2 * 100 + 100 * 0.5f);
    EXPECT_TRUE(consistent(list, 3));
}

TEST_F(List, OnFillChangesTheCountAndHidesAnEmptyList) {
    UIScrollView* list = make(350, 1, 3);
    EXPECT_EQ(list->createdCount(), 3u);
    list->OnFill(0, true);
    EXPECT_FALSE(list->gameObject().activeSelf());
    list->OnFill(20, true);
    EXPECT_TRUE(list->gameObject().activeSelf());
    // The pool grows from 3 to its full 8 once the count allows it, so its size is not fixed by
    // the first SetUp.
    EXPECT_EQ(list->createdCount(), 8u);
    EXPECT_FLOAT_EQ(content(list).Size().y, 2000);
    EXPECT_TRUE(consistent(list, 1));
}

// Down to the end of 10,000 items and back: the pool keeps its 8 items and every shown item
// carries the index of its place.
TEST_F(List, ScrollingTenThousandItemsKeepsThePool) {
    UIScrollView* list = make(350, 1, 10000);
    RectTransform& c = content(list);
    const float end = 10000 * 100 - 350;
    // Each step jumps nearly ten rows, more than the pool spans, and 997 is no multiple of 100, so
    // the offset within a row keeps changing.
    for (float y = 0; y < end; y += 997) {
        c.SetAnchoredPosition({0, y});
        // The frame lets the list react to the new position before its items are checked.
        game.Frame();
        ASSERT_EQ(list->createdCount(), 8u);
        ASSERT_TRUE(consistent(list, 1)) << "at y " << y;
    }
    // The way down stops short of the end at 998,994, so this first step is the one that tests the
    // exact end, 999,650.
    for (float y = end; y > 0; y -= 1499) {
        c.SetAnchoredPosition({0, y});
        game.Frame();
        ASSERT_EQ(list->createdCount(), 8u);
        ASSERT_TRUE(consistent(list, 1)) << "at y " << y;
    }
    // The loop's last stop is y = 1316, so the top has to be set separately.
    c.SetAnchoredPosition({0, 0});
    game.Frame();
    EXPECT_EQ(list->rowNo(), 0);
    EXPECT_TRUE(consistent(list, 1));
}

TEST_F(List, AListWithoutContentSaysSoAndShowsNothing) {
    auto t = TemplateAsset::FromJson(
        nlohmann::json::parse(
            R"({"name":"Bare","rect":{"size":[600,300]},"components":[{"type":"UIScrollView"}]})"),
        "Prefab/Test/Bare");
    GameObject* obj = t->Instantiate();
    auto* list = obj->GetComponent<UIScrollView>();
    // The null callback goes with a list that creates no items to fill. The calls that follow, and
    // two frames, must leave it that way.
    list->SetUp("Test/ListItem", 10, nullptr);
    list->Move(3);
    list->OnFill(5, true);
    game.Frames(2);
    EXPECT_EQ(list->createdCount(), 0u);
}
