/*
 * Exercises the ads SDK against a simulated app, so load delays pass without real waiting. A load
 * reserves a ticket on the caller's side, the SDK's worker hands its answer to that ticket, and
 * RunUntil moves the clock and raises the handlers on the test's thread. One test installs no
 * scheduler and measures real time instead. Scheduler, settings and screen size are global to
 * MobileAds, so a test that changes them has to put them back for the next one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"
#include "sdk/ads/MobileAds.h"

using namespace mirabelto::sdk::ads;

namespace {

// An app clock and queue in miniature: tickets due at clock + delay, run by RunUntil on the test's
// thread, recording which thread delivered them.
class FakeApp {
  public:
    // The callbacks hold this object's address and are called from both the test's thread and the
    // SDK's worker, hence the lock in each of them.
    FakeApp() {
        Scheduler s;
        s.reserve = [this](double delay_) {
            std::lock_guard lock(m_mutex);
            const auto t = ++m_next;
            m_due[t] = now + delay_;
            return t;
        };
        // Runs on the thread that made the answer and only stores the work. A ticket cancelled in
        // the meantime is no longer in m_due, so its late answer is dropped here.
        s.deliver = [this](Scheduler::Ticket t_, std::function<void()> work_) {
            if (outOfMemory) throw std::bad_alloc();
            std::lock_guard lock(m_mutex);
            if (!m_due.count(t_)) return;
            m_work[t_] = std::move(work_);
            deliveredOnMain = deliveredOnMain || std::this_thread::get_id() == m_main;
        };
        s.cancel = [this](Scheduler::Ticket t_) {
            std::lock_guard lock(m_mutex);
            m_due.erase(t_);
            m_work.erase(t_);
            ++cancelled;
        };
        // Records the ticket only when the error is bad_alloc. The ticket stays in m_due, so
        // unless it is cancelled it later comes due with no work, which RunUntil skips.
        s.fail = [this](Scheduler::Ticket t_, std::exception_ptr error_) {
            std::lock_guard lock(m_mutex);
            try {
                std::rethrow_exception(error_);
            } catch (const std::bad_alloc&) {
                failed.push_back(t_);
            } catch (...) {
            }
        };
        MobileAds::SetScheduler(std::move(s));
    }
    ~FakeApp() {
        // Takes the callbacks out before the members they use are destroyed. Tests declare their
        // ads after the FakeApp, so those are destroyed first and can still cancel through it.
        MobileAds::SetScheduler({});
        MobileAds::SetSettings({});
    }
    // Advances the clock and runs what is due (the worker is waited for, as the engine's queue does).
    void RunUntil(double time_) {
        // Waiting comes first: a ticket that came due before its answer was stored would be erased
        // with nothing to run, and deliver would then drop the answer.
        MobileAds::WaitForWorker();
        now = time_;
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_due.begin(); it != m_due.end();) {
                // The small tolerance keeps a ticket due at exactly time_ from being missed
                // through rounding in now + delay_.
                if (it->second <= now + 1e-9) {
                    due.push_back(std::move(m_work[it->first]));
                    m_work.erase(it->first);
                    it = m_due.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Run after the lock is released, because a handler that leads back to reserve or cancel
        // would lock m_mutex a second time on the same thread.
        for (auto& w : due)
            if (w) w();
    }
    std::size_t Pending() {
        std::lock_guard lock(m_mutex);
        return m_due.size();
    }

    std::vector<Scheduler::Ticket> Failed() {
        std::lock_guard lock(m_mutex);
        return failed;
    }

    double now = 0;
    std::atomic<bool> outOfMemory{false};  // deliver throws, as making the event can
    bool deliveredOnMain = false;
    // Counts calls, whether or not the ticket was still held.
    int cancelled = 0;

  private:
    std::vector<Scheduler::Ticket> failed;
    std::mutex m_mutex;
    std::map<Scheduler::Ticket, double> m_due;
    std::map<Scheduler::Ticket, std::function<void()>> m_work;
    Scheduler::Ticket m_next = 0;
    std::thread::id m_main = std::this_thread::get_id();
};

}  // namespace

TEST(AdsSdk, BannerFramesFollowTheScreen) {
    struct Case {
        float w, h;
        AdSize size;
        AdPosition pos;
        AdRect frame;
    };
    // Frames are measured from the bottom left: at the top of a 1136 high screen a 90 high banner
    // starts at 1136 - 90 = 1046. A smart banner spans the width and is 90, 50 or 32 high on the
    // screens 1136, 600 and 320 high. The fixed 300 wide rectangle is centred, (640 - 300) / 2 =
    // 170.
    const Case cases[] = {
        {640, 1136, AdSize::SmartBanner(), AdPosition::Top, {0, 1046, 640, 90}},
        {640, 1136, AdSize::SmartBanner(), AdPosition::Bottom, {0, 0, 640, 90}},
        {800, 600, AdSize::SmartBanner(), AdPosition::Top, {0, 550, 800, 50}},
        {480, 320, AdSize::SmartBanner(), AdPosition::Bottom, {0, 0, 480, 32}},
        {640, 1136, AdSize::MediumRectangle(), AdPosition::Bottom, {170, 0, 300, 250}},
        {640, 1136, AdSize::MediumRectangle(), AdPosition::Top, {170, 886, 300, 250}},
    };
    for (const Case& c : cases) {
        MobileAds::SetScreenSize(c.w, c.h);
        const AdRect r = MobileAds::FrameFor(c.size, c.pos);
        EXPECT_EQ(r, c.frame) << c.w << "x" << c.h << " got " << r.x << "," << r.y << " " << r.width << "x"
                              << r.height;
    }
    // Later tests expect a 640 wide banner without setting the size themselves.
    MobileAds::SetScreenSize(640, 1136);
}

TEST(AdsSdk, LoadsAreAnsweredOnTheAppsThreadAtTheDueTimeFilledOrNot) {
    for (bool fill : {true, false}) {
        FakeApp app;
        Settings s;
        s.fill = fill;
        s.noFillMessage = "nothing to show";
        s.loadSeconds = 0.5;
        s.workerLatency = std::chrono::milliseconds(5);
        s.bannerRefreshSeconds = 0;  // a refresh is timed on the caller's thread
        MobileAds::SetSettings(s);
        BannerView banner("unit-b", AdSize::SmartBanner(), AdPosition::Bottom);
        std::vector<std::string> events;
        const auto main = std::this_thread::get_id();
        banner.AddLoadedHandler(
            [&] { events.push_back(std::this_thread::get_id() == main ? "loaded" : "off"); });
        banner.AddFailedToLoadHandler([&](const std::string& m_) { events.push_back("failed:" + m_); });
        // Asked for before any ad is loaded, the banner appears only once the load has been
        // filled.
        banner.Show();
        banner.LoadAd(AdRequest::Builder().Build());
        app.RunUntil(0.49);
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(MobileAds::ShownBanners().empty()) << "shown before it had an ad";
        app.RunUntil(0.5);
        EXPECT_FALSE(app.deliveredOnMain) << "the answer was computed on the caller's thread";
        if (fill) {
            EXPECT_EQ(events, (std::vector<std::string>{"loaded"}));
            const auto shown = MobileAds::ShownBanners();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].adUnitId, "unit-b");
            EXPECT_EQ(shown[0].frame, (AdRect{0, 0, 640, 90}));
        } else {
            EXPECT_EQ(events, (std::vector<std::string>{"failed:nothing to show"}));
            EXPECT_TRUE(MobileAds::ShownBanners().empty());
        }
    }
}

// The worker running out of memory while it makes an answer hands the failure to the app under the
// request's ticket (the app would otherwise wait for that ticket for ever, and the exception would
// end the program on the worker's thread), and answers the next request as usual.
TEST(AdsSdk, AWorkerOutOfMemoryFailsTheTicketAndAnswersTheNextRequest) {
    FakeApp app;
    Settings s;
    s.bannerRefreshSeconds = 0;
    MobileAds::SetSettings(s);
    BannerView banner("unit-b", AdSize::SmartBanner(), AdPosition::Bottom);
    int loaded = 0;
    banner.AddLoadedHandler([&] { ++loaded; });
    app.outOfMemory = true;
    banner.LoadAd(AdRequest::Builder().Build());
    // Without this wait the flag could be cleared before the worker reached deliver, and the first
    // request would succeed.
    MobileAds::WaitForWorker();
    EXPECT_EQ(app.Failed().size(), 1u);
    app.outOfMemory = false;
    banner.LoadAd(AdRequest::Builder().Build());
    app.RunUntil(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(app.Failed().size(), 1u);
}

TEST(AdsSdk, WithoutASchedulerEventsArriveOnTheWorkerAfterTheDelay) {
    Settings s;
    s.loadSeconds = 0.02;
    MobileAds::SetSettings(s);
    InterstitialAd ad("unit-i");
    // Guards raisedOn, which the handler writes on the worker's thread.
    std::mutex m;
    std::thread::id raisedOn;
    ad.AddLoadedHandler([&] {
        std::lock_guard lock(m);
        raisedOn = std::this_thread::get_id();
    });
    const auto started = std::chrono::steady_clock::now();
    ad.LoadAd(AdRequest::Builder().Build());
    MobileAds::WaitForWorker();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(20));
    std::lock_guard lock(m);
    // A default id would mean that the handler never ran.
    EXPECT_NE(raisedOn, std::thread::id());
    EXPECT_NE(raisedOn, std::this_thread::get_id());
    MobileAds::SetSettings({});
}

TEST(AdsSdk, DestroyCancelsPendingAnswersAndTakesTheUnitOffTheScreen) {
    FakeApp app;
    int raised = 0;
    {
        BannerView banner("unit-b", AdSize::SmartBanner(), AdPosition::Top);
        banner.AddLoadedHandler([&] { ++raised; });
        banner.LoadAd(AdRequest::Builder().Build());
        banner.Show();
        app.RunUntil(0.5);
        ASSERT_EQ(raised, 1);
        ASSERT_EQ(MobileAds::ShownBanners().size(), 1u);
        banner.LoadAd(AdRequest::Builder().Build());  // a refresh in flight
        banner.Destroy();
        EXPECT_TRUE(MobileAds::ShownBanners().empty());
        EXPECT_EQ(app.Pending(), 0u);
        banner.Destroy();  // twice is harmless
        InterstitialAd ad("unit-i");
        ad.AddClosedHandler([&] { ++raised; });
        ad.LoadAd(AdRequest::Builder().Build());
    }  // the destructors destroy
    // Well past the reserved times, so any answer that survived Destroy would be raised now and
    // counted.
    app.RunUntil(5.0);
    EXPECT_EQ(raised, 1);
    // The banner's refresh and its load in flight, and the interstitial's load.
    EXPECT_EQ(app.cancelled, 3);
}

TEST(AdsSdk, InterstitialShowsOnlyALoadedAdAndClosesWhenDismissed) {
    FakeApp app;
    InterstitialAd ad("unit-i");
    std::vector<std::string> events;
    ad.AddLoadedHandler([&] { events.push_back("loaded"); });
    ad.AddOpeningHandler([&] { events.push_back("opening"); });
    ad.AddClosedHandler([&] { events.push_back("closed"); });
    // Unlike a banner's Show, this one is not remembered: after the load the ad is still waiting
    // and no opening has been raised.
    ad.Show();  // nothing loaded yet
    EXPECT_FALSE(MobileAds::ShownInterstitial());
    ad.LoadAd(AdRequest::Builder().Build());
    app.RunUntil(0.5);
    EXPECT_TRUE(ad.IsLoaded());
    ad.Show();
    EXPECT_FALSE(ad.IsLoaded()) << "an ad is shown once";
    EXPECT_EQ(MobileAds::ShownInterstitial(), std::optional<std::string>("unit-i"));
    MobileAds::DismissInterstitial();
    EXPECT_FALSE(MobileAds::ShownInterstitial());
    ad.Show();  // used up
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}
