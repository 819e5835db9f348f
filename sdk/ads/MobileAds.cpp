#include "sdk/ads/MobileAds.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "sdk/ads/AdCore.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/InterstitialAd.h"

namespace mirabelto::sdk::ads {
namespace {

std::mutex g_settingsMutex;
Settings g_settings;

// The scheduler and a generation count: a job that reserved under one scheduler never delivers to
// the next (its ticket belongs to a queue that may be gone).
std::mutex g_schedulerMutex;
Scheduler g_scheduler;
std::uint64_t g_generation = 0;

float g_screenWidth = 640, g_screenHeight = 1136;
std::vector<std::weak_ptr<detail::BannerCore>> g_banners;
std::vector<std::weak_ptr<detail::InterstitialCore>> g_interstitials;
std::function<void()> g_shownChanged;

// One worker answers requests in order. Declared after the state above so it is joined before
// that state goes at exit.
class Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    void Start(std::function<void()> job_) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job_));
            ++m_queued;
            if (!m_thread.joinable()) m_thread = std::thread(&Worker::loop, this);
        }
        m_wake.notify_all();
    }
    void WaitIdle() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return m_done == m_queued; });
    }

  private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // A job that throws (out of memory) has given its answer up; the worker goes on. A
            // job with a ticket has failed the ticket first (RequestLoad).
            try {
                job();
            } catch (...) {
            }
            {
                std::lock_guard lock(m_mutex);
                ++m_done;
            }
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::uint64_t m_queued = 0, m_done = 0;
    bool m_stop = false;
    std::thread m_thread;
};

Worker& worker() {
    static Worker w;
    return w;
}

template <class T>
void prune(std::vector<std::weak_ptr<T>>& list_) {
    std::erase_if(list_, [](const std::weak_ptr<T>& w_) {
        auto p = w_.lock();
        return !p || p->destroyed;
    });
}

}  // namespace

namespace detail {

void RequestLoad(const std::shared_ptr<AdCore>& core_, Answer answer_) {
    const Settings settings = MobileAds::GetSettings();
    Scheduler scheduler;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(g_schedulerMutex);
        scheduler = g_scheduler;
        generation = g_generation;
    }
    if (!scheduler) {
        // No app clock to keep to: the worker takes the whole delay and answers on its own thread.
        worker().Start([core = core_, answer = std::move(answer_), settings] {
            std::this_thread::sleep_for(settings.workerLatency +
                                        std::chrono::duration<double>(settings.loadSeconds));
            {
                std::lock_guard lock(core->mutex);
                if (core->destroyed) return;
            }
            answer(settings.fill, settings.fill ? std::string() : settings.noFillMessage);
        });
        return;
    }
    const Scheduler::Ticket ticket = scheduler.reserve(settings.loadSeconds);
    core_->tickets.push_back(ticket);
    worker().Start([core = core_, answer = std::move(answer_), settings, ticket, generation] {
        if (settings.workerLatency.count() > 0) std::this_thread::sleep_for(settings.workerLatency);
        try {
            const bool filled = settings.fill;
            const std::string message = filled ? std::string() : settings.noFillMessage;
            std::lock_guard schedulerLock(g_schedulerMutex);
            if (generation != g_generation) return;  // that app clock is gone, and its ticket with it
            std::lock_guard lock(core->mutex);
            if (core->destroyed) return;  // the ticket was cancelled
            g_scheduler.deliver(ticket, [core, answer, ticket, filled, message] {
                // On the app's thread. Destroyed during this very drain (by another event's handler):
                // the cancel came too late to stop this run, so stop it here.
                if (core->destroyed) return;
                std::erase(core->tickets, ticket);
                answer(filled, message);
            });
        } catch (...) {
            // The app waits for this ticket when it falls due: it gets the failure instead.
            const std::exception_ptr error = std::current_exception();
            std::lock_guard schedulerLock(g_schedulerMutex);
            if (generation == g_generation) g_scheduler.fail(ticket, error);
        }
    });
}

bool HasScheduler() {
    std::lock_guard lock(g_schedulerMutex);
    return bool(g_scheduler);
}

void RequestAfter(const std::shared_ptr<AdCore>& core_, double seconds_, std::function<void()> work_) {
    Scheduler scheduler;
    {
        std::lock_guard lock(g_schedulerMutex);
        scheduler = g_scheduler;
    }
    if (!scheduler) return;
    // Nothing to compute, so the ticket is filled at once, on this thread.
    const Scheduler::Ticket ticket = scheduler.reserve(seconds_);
    core_->tickets.push_back(ticket);
    std::weak_ptr<AdCore> weak = core_;
    scheduler.deliver(ticket, [weak, ticket, work = std::move(work_)] {
        auto core = weak.lock();
        if (!core || core->destroyed) return;
        std::erase(core->tickets, ticket);
        work();
    });
}

void DestroyCore(AdCore& core_) {
    {
        std::lock_guard lock(core_.mutex);
        if (core_.destroyed) return;
        core_.destroyed = true;
    }
    std::vector<Scheduler::Ticket> tickets;
    tickets.swap(core_.tickets);
    std::lock_guard lock(g_schedulerMutex);
    if (g_scheduler)
        for (Scheduler::Ticket t : tickets) g_scheduler.cancel(t);
}

void ShownChanged() {
    const std::function<void()> handler = g_shownChanged;
    if (handler) handler();
}

void Register(const std::shared_ptr<BannerCore>& banner_) {
    prune(g_banners);
    g_banners.push_back(banner_);
}

void Register(const std::shared_ptr<InterstitialCore>& interstitial_) {
    prune(g_interstitials);
    g_interstitials.push_back(interstitial_);
}

}  // namespace detail

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done_) {
    auto core = std::make_shared<detail::AdCore>();
    detail::RequestLoad(core, [core, done = std::move(done_)](bool, const std::string&) {
        if (done) done(InitializationStatus{});
    });
}

void MobileAds::SetSettings(const Settings& settings_) {
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings_;
}

Settings MobileAds::GetSettings() {
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

void MobileAds::SetScheduler(Scheduler scheduler_) {
    std::lock_guard lock(g_schedulerMutex);
    g_scheduler = std::move(scheduler_);
    ++g_generation;
}

void MobileAds::SetScreenSize(float width_, float height_) {
    g_screenWidth = width_;
    g_screenHeight = height_;
}

float MobileAds::ScreenWidth() {
    return g_screenWidth;
}

float MobileAds::ScreenHeight() {
    return g_screenHeight;
}

AdRect MobileAds::FrameFor(AdSize size_, AdPosition position_) {
    float w = float(size_.width), h = float(size_.height);
    if (size_.smart) {
        w = g_screenWidth;
        h = g_screenHeight <= 400 ? 32.0f : g_screenHeight <= 720 ? 50.0f : 90.0f;
    }
    const float y = position_ == AdPosition::Top ? g_screenHeight - h : 0.0f;
    return {(g_screenWidth - w) * 0.5f, y, w, h};
}

std::vector<ShownBanner> MobileAds::ShownBanners() {
    prune(g_banners);
    std::vector<ShownBanner> out;
    for (auto& w : g_banners)
        if (auto b = w.lock(); b && b->visible && b->hasAd)
            out.push_back({b->adUnitId, b->size, b->position, FrameFor(b->size, b->position)});
    return out;
}

std::optional<std::string> MobileAds::ShownInterstitial() {
    prune(g_interstitials);
    for (auto& w : g_interstitials)
        if (auto i = w.lock(); i && i->showing) return i->adUnitId;
    return std::nullopt;
}

void MobileAds::DismissInterstitial() {
    prune(g_interstitials);
    for (auto& w : g_interstitials)
        if (auto i = w.lock(); i && i->showing) {
            i->showing = false;
            detail::ShownChanged();
            detail::Raise(i->onClosed);
            return;
        }
}

void MobileAds::SetShownChangedHandler(std::function<void()> handler_) {
    g_shownChanged = std::move(handler_);
}

void MobileAds::WaitForWorker() {
    worker().WaitIdle();
}

}  // namespace mirabelto::sdk::ads
