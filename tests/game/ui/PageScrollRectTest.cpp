/*
 * Checks how a paged scroll view picks a page, reports it and moves its content there. Pages count
 * from 1, and with the fixture's width of 100 page p rests at x = -(p - 1) × 100. Moves start from
 * Next, Prev or Page, from a release handed straight to OnEndDrag, or from pointer events sent
 * through the UI system; a page is reported when the move starts, and stepping frames then brings
 * the content to it. SetUp has to come after the content and its grid are in place, since it
 * measures them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/ui/PageScrollRect.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
// Three pages of W = 100 in a 100-wide view, content at x = 0 (O = 0), on a real canvas so that
// drags land on it.
struct Pager : ::testing::Test {
    test::GameHarness game;
    PageScrollRect* pager = nullptr;
    RectTransform* content = nullptr;
    // The pages reported, in order. SetUp adds a 1 of its own, so tests clear the list before the
    // moves they check.
    std::vector<int> reports;

    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
        GameObject* view = game.engine.CreateObject("Pager", nullptr, true);
        SceneObjectExtensions::SetParent(view,
                                         AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::System));
        view->rectTransform()->SetSizeDelta({100, 100}).SetAnchoredPosition({0, 0});
        view->AddComponent<Image>();
        GameObject* c = game.engine.CreateObject("Content", nullptr, true);
        c->SetParent(view, false);
        content = c->rectTransform();
        // Anchor and pivot at the left edge make the anchored x the distance between the left
        // edges of content and view: 0 shows page 1 and -200 page 3. The width of 300 is three
        // pages.
        content->SetAnchors({0, 0.5f}, {0, 0.5f}).SetPivot({0, 0.5f}).SetSizeDelta({300, 100});
        content->SetAnchoredPosition({0, 0});
        // The page width of 100 is measured from this grid, so it has to exist before SetUp.
        c->AddComponent<GridLayoutGroup>()->SetCellSize({100, 100});
        pager = view->AddComponent<PageScrollRect>();
        // Inertia is off so that what happens after a release is the pager's doing and not
        // leftover speed.
        pager->SetContent(c).SetAxes(true, false).SetInertia(false);
        pager->SetUp([this](int page_) { reports.push_back(page_); }, 3);
    }
    float x() const { return content->anchoredPosition().x; }
    // Puts the content where a drag would have left it, then ends the drag. dx_ is the pointer's
    // last step; a positive one points back towards the previous page.
    void release(float at_, float dx_) {
        content->SetAnchoredPosition({at_, 0});
        PointerEventData data;
        data.delta = {dx_, 0};
        pager->OnEndDrag(data);
    }
    // The worked positions in the tests below depend on this step of 0.02 s.
    void frame(float dt_ = 0.02f) { game.engine.Frame(dt_); }
    // Gives up after 100 frames, or 2 s, so a move that never ends fails the check after it
    // instead of hanging.
    void settle() {
        for (int i = 0; i < 100 && pager->moving(); ++i) frame();
    }
};
}  // namespace

TEST_F(Pager, SetUpMeasuresThePagesAndReportsPageOne) {
    EXPECT_FLOAT_EQ(pager->pageWidth(), 100);
    EXPECT_EQ(reports, (std::vector<int>{1}));
    EXPECT_EQ(pager->CurrentPage(), 1);
}

// Where a released drag goes: the page reported, whether it eases, where it ends.
TEST_F(Pager, ReleasedDrags) {
    struct Case {
        const char* name;
        int startPage;
        float at, dx;
        int report;
        bool settles;
        float end;
    };
    // Position decides unless the last step is a flick: a step of 12 turns the page after only 10
    // units, while one of 5 doesn't undo 70 units of travel. At -130 page 2 is just 30 units away,
    // so the content returns to -100. Outside the range from -200 to 0 the nearest end page is
    // reported, but the pager leaves the content where it is.
    const Case cases[] = {
        {"past half a page", 1, -70, 5, 2, true, -100},
        {"a flick back", 2, -90, 12, 1, true, 0},
        {"a flick forward", 2, -110, -12, 3, true, -200},
        {"short of half, no flick", 2, -130, 3, 2, true, -100},
        {"beyond the last page", 1, -230, 0, 3, false, -230},
        {"before the first page", 2, 15, 0, 1, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With easing off, each Next below lands within the single frame that follows it.
        pager->Animation(false);
        pager->SetUp([this](int page_) { reports.push_back(page_); }, 3);
        content->SetAnchoredPosition({0, 0});
        // Called again with the content back at x = 0, so that every case counts its pages from
        // there and not from where the last one ended.
        pager->SetUp([this](int page_) { reports.push_back(page_); }, 3);
        for (int p = 1; p < c.startPage; ++p) {
            pager->Next();
            frame();
        }
        ASSERT_EQ(pager->CurrentPage(), c.startPage);
        // Drops the reports from set-up and from stepping to the start page.
        reports.clear();
        release(c.at, c.dx);
        EXPECT_EQ(reports, (std::vector<int>{c.report}));
        EXPECT_EQ(pager->CurrentPage(), c.report);
        EXPECT_EQ(pager->moving(), c.settles);
        settle();
        EXPECT_NEAR(x(), c.end, 0.01f);
    }
}

TEST_F(Pager, TheSettleEasesFromWhereTheDragLeftIt) {
    release(-70, 5);
    frame();
    // Progress 0.7 + 0.02 × (5 × 0.1 + 5) = 0.81; x = -100 + 100 cos(72.9°).
    EXPECT_NEAR(x(), -100 + 100 * std::cos(0.81f * 90 * 0.017453292f), 0.01f);
    // A hand-worked check on the formula: the speed is 5.5 per second, so a frame adds 0.11 to
    // 0.7, and cos(72.9°) ≈ 0.294 gives -100 + 29.4.
    EXPECT_NEAR(x(), -70.6f, 0.05f);
    settle();
    EXPECT_FLOAT_EQ(x(), -100);
}

TEST_F(Pager, NextReportsAtOnceAndEasesOrJumps) {
    reports.clear();
    pager->Next();
    EXPECT_EQ(reports, (std::vector<int>{2}));
    frame();
    // 5.4° is 0.06 of the 90° sweep, so a button move gains 0.06 per 0.02 s frame. The sine makes
    // it start fast and slow down towards the page.
    EXPECT_NEAR(x(), -100 * std::sin(5.4f * 0.017453292f), 0.01f);  // ≈ -9.41
    settle();
    EXPECT_FLOAT_EQ(x(), -100);

    // The setting lasts: Prev and Page below jump as well.
    pager->Animation(false).Next();
    EXPECT_EQ(reports, (std::vector<int>{2, 3}));
    frame();
    EXPECT_FLOAT_EQ(x(), -200);
    EXPECT_FALSE(pager->moving());
    pager->Prev();
    frame();
    EXPECT_FLOAT_EQ(x(), -100);
    pager->Page(3);
    frame();
    EXPECT_FLOAT_EQ(x(), -200);
    EXPECT_EQ(reports.back(), 3);
}

// A move asked for while another runs goes on from that one's target page, so however quickly
// the buttons come the content comes to rest on a page.
TEST_F(Pager, AMoveDuringAMoveStartsFromItsTarget) {
    struct Case {
        const char* name;
        std::function<void()> first, second;
        std::vector<int> reports;
        float end;
    };
    // The second move counts from page 2, where the first is heading, although the content has
    // hardly left page 1. So Next, Next ends on page 3 and Next, Prev on page 1. Asking for the
    // page already under way reports it again.
    const Case cases[] = {
        {"Next, Next", [&] { pager->Next(); }, [&] { pager->Next(); }, {2, 3}, -200},
        {"Next, Prev", [&] { pager->Next(); }, [&] { pager->Prev(); }, {2, 1}, 0},
        {"Next, the page it goes to", [&] { pager->Next(); }, [&] { pager->Page(2); }, {2, 2}, -100},
        {"a settle, Next", [&] { release(-70, 5); }, [&] { pager->Next(); }, {2, 3}, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content->SetAnchoredPosition({0, 0});
        pager->SetUp([this](int page_) { reports.push_back(page_); }, 3);
        reports.clear();
        c.first();
        frame();
        frame();
        // Makes sure the second move really interrupts the first.
        ASSERT_TRUE(pager->moving());
        c.second();
        settle();
        EXPECT_EQ(reports, c.reports);
        EXPECT_FLOAT_EQ(x(), c.end);
        EXPECT_EQ(pager->CurrentPage(), c.reports.back());
    }
}

TEST_F(Pager, WithDragOffAReleaseOnlyStopsTheContent) {
    pager->Drag(false);
    reports.clear();
    // A speed is set so that the release has something to stop. The content then stays at -70,
    // between two pages, and no page is reported.
    pager->SetVelocity({-500, 0});
    release(-70, 5);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(pager->moving());
    EXPECT_EQ(pager->velocity().x, 0);
    frame();
    EXPECT_FLOAT_EQ(x(), -70);
}

// A real drag across the view while a button move runs leaves the move alone; the same drag once
// the move is over drags the content.
TEST_F(Pager, ADragDuringAButtonMoveDoesNotMoveTheContent) {
    UiSystem& ui = *game.engine.GetSystem<UiSystem>();
    const Vec2 centre = *ui.ScreenPointOf(pager->gameObject());
    // Moves 40 pixels to the left in four steps and keeps the pointer down, so that dragging() can
    // be read before the caller releases it. The four frames last 0.04 s, too short for a button
    // move to finish.
    auto drag = [&] {
        ui.PointerDown(centre);
        for (int i = 1; i <= 4; ++i) {
            ui.PointerMove({centre.x - 10.0f * float(i), centre.y});
            frame(0.01f);
        }
    };
    pager->Next();
    drag();
    EXPECT_FALSE(pager->dragging());
    ui.PointerUp({centre.x - 40, centre.y});
    settle();
    // Exactly page 2: the 40 pixels of the drag added nothing.
    EXPECT_FLOAT_EQ(x(), -100);

    drag();
    EXPECT_TRUE(pager->dragging());
    // The drag starts from -100. The full 40 pixels would give -140, but anything beyond 10 is
    // enough to show that the content follows.
    EXPECT_LT(x(), -110);
    ui.PointerUp({centre.x - 40, centre.y});
}

TEST_F(Pager, DisabledItTakesNoDrags) {
    pager->Disable();
    UiSystem& ui = *game.engine.GetSystem<UiSystem>();
    const Vec2 centre = *ui.ScreenPointOf(pager->gameObject());
    ui.PointerDown(centre);
    for (int i = 1; i <= 4; ++i) {
        ui.PointerMove({centre.x - 10.0f * float(i), centre.y});
        frame(0.01f);
    }
    ui.PointerUp({centre.x - 40, centre.y});
    EXPECT_FLOAT_EQ(x(), 0);
    pager->Enable();
    EXPECT_TRUE(pager->enabled());
}

// No grid on the content, or no content at all: said once at set-up; the pager reports pages and
// takes drags and moves without moving anything or failing.
TEST_F(Pager, WithoutAGridOrContentItSaysSoAndStaysPut) {
    for (bool withContent : {true, false}) {
        SCOPED_TRACE(withContent ? "no grid" : "no content");
        // This view isn't put on a canvas; the release is passed to OnEndDrag directly.
        GameObject* view = game.engine.CreateObject("Bare", nullptr, true);
        GameObject* c = game.engine.CreateObject("BareContent", nullptr, true);
        c->SetParent(view, false);
        auto* bare = view->AddComponent<PageScrollRect>();
        if (withContent) bare->SetContent(c);
        // Collects from just before SetUp, so the single error expected comes from that call.
        test::LogLines log;
        std::vector<int> pages;
        bare->SetUp([&](int page_) { pages.push_back(page_); }, 3);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(withContent ? "grid" : "content"), std::string::npos);
        bare->Next();
        frame();
        PointerEventData data;
        // Larger than the step of 12 that turns a page in ReleasedDrags, yet here the release adds
        // no report to those of SetUp and Next.
        data.delta = {20, 0};
        bare->OnEndDrag(data);
        frame();
        EXPECT_EQ(pages, (std::vector<int>{1, 2}));
        EXPECT_FLOAT_EQ(c->rectTransform()->anchoredPosition().x, 0);
        EXPECT_FALSE(bare->moving());
    }
}
