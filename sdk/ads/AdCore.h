// Inside the ads stand-in: the state an SDK object shares with the worker jobs answering its
// requests, and the request machinery. Not for the app.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/ads/MobileAds.h"

namespace mirabelto::sdk::ads::detail {

// Kept alive by the view and by every job in flight, so an answer never outlives what it answers.
struct AdCore {
    std::string adUnitId;
    std::mutex mutex;                        // `destroyed` as the worker sees it
    bool destroyed = false;                  // written under the mutex on the main thread
    std::vector<Scheduler::Ticket> tickets;  // reserved and not yet run; main thread
};

// The answer to one load: filled, or not with the SDK's message.
using Answer = std::function<void(bool filled_, const std::string& message_)>;

// Makes a load request for `core_`. `answer_` runs once on the app's thread (or, without a
// scheduler, on the worker), unless the core is destroyed first.
void RequestLoad(const std::shared_ptr<AdCore>& core_, Answer answer_);
// Runs `work_` on the app's thread `seconds_` from now, unless the core is destroyed first. Needs a
// scheduler (HasScheduler); without one it does nothing.
void RequestAfter(const std::shared_ptr<AdCore>& core_, double seconds_, std::function<void()> work_);
bool HasScheduler();
// Marks the core destroyed and cancels its tickets; no answer runs after it returns.
void DestroyCore(AdCore& core_);

// Live objects, for what the SDK draws (main thread).
struct BannerCore;
struct InterstitialCore;
void Register(const std::shared_ptr<BannerCore>& banner_);
void Register(const std::shared_ptr<InterstitialCore>& interstitial_);

// What the SDK draws may have changed.
void ShownChanged();

// Raises every handler of a list, from a copy: a handler may destroy the object that raises it.
template <class H, class... A>
void Raise(const std::vector<H>& handlers_, const A&... args_) {
    const std::vector<H> copy = handlers_;
    for (const H& h : copy)
        if (h) h(args_...);
}

}  // namespace mirabelto::sdk::ads::detail
