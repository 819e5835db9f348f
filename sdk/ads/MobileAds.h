// The ads stand-in, shaped like a mobile ads SDK: the app initializes it once, creates banner views
// (BannerView.h) and interstitials (InterstitialAd.h), and loads ad requests into them; each load is
// answered later by a loaded or a failed-to-load event. Whether requests fill is a setting.
//
// Threads and time. The answer to a load is computed on the SDK's worker thread. How it reaches the
// app is the app's choice, through a Scheduler:
//  - with none set, the worker waits `loadSeconds` of real time and raises the event on the worker
//    thread itself, as mobile SDKs do; the handlers must then hand it to the app's thread;
//  - with one set, the SDK reserves a ticket on the caller's thread when the request is made (due
//    `loadSeconds` from then, in the app's clock), the worker hands the event to `deliver` under
//    that ticket, and the app runs it on its own thread at the due time. Destroying an object
//    cancels its tickets. So a run whose clock is simulated sees every event at the same moment,
//    however long the worker took.
// Every member below, and every member of the views, is for the app's main thread only, except
// where it says otherwise.
//
// Units. Sizes and positions are in screen units: the app says how big the screen is in them
// (SetScreenSize); y grows upwards from the bottom-left corner.
//
// Standalone: standard library and threads only.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirabelto::sdk::ads {

struct AdSize {
    int width = 0;  // screen units; the smart banner's are chosen for the screen (FrameFor)
    int height = 0;
    bool smart = false;

    static AdSize SmartBanner() { return {0, 0, true}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
    bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };

// A request carries no options in this stand-in (no keywords, no test devices, no extras).
struct AdRequest {
    class Builder {
      public:
        AdRequest Build() const { return {}; }
    };
};

struct InitializationStatus {
    bool ready = true;
};

struct AdRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const AdRect&) const = default;
};

struct Settings {
    bool fill = true;                            // false: every request fails with `noFillMessage`
    std::string noFillMessage = "No fill";       // the failed-to-load event's message text
    double loadSeconds = 0.5;                    // from a request to its answer
    std::chrono::milliseconds workerLatency{0};  // how long the worker takes to compute an answer
    // A banner with an ad asks for a fresh one this long after each filled load (0: never). Only
    // with a scheduler: without one the answer comes on the worker, where no request may start.
    double bannerRefreshSeconds = 60;
};

// How events reach the app's thread (see above). All four or none.
struct Scheduler {
    using Ticket = std::uint64_t;
    // Caller's thread, when a request is made: a place for an event due `delaySeconds_` from now.
    std::function<Ticket(double delaySeconds_)> reserve;
    // Any thread (the worker's, as a rule): the event of a reserved ticket, to be run on the app's
    // thread when due.
    std::function<void(Ticket, std::function<void()>)> deliver;
    // Caller's thread: the ticket's event must never run.
    std::function<void(Ticket)> cancel;
    // The worker's thread: no event could be made for the ticket (the worker ran out of memory);
    // the app throws `error` on its own thread rather than wait for an event that never comes.
    // Must not allocate.
    std::function<void(Ticket, std::exception_ptr error)> fail;

    explicit operator bool() const { return reserve && deliver && cancel && fail; }
};

// A banner as the screen shows it now.
struct ShownBanner {
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    AdRect frame;
};

class MobileAds {
  public:
    // Starts the SDK; `done_` (may be empty) gets the status later, the way load answers do.
    // Objects may be created and loaded before it has answered.
    static void Initialize(std::function<void(const InitializationStatus&)> done_);

    // Any thread. Apply to requests made after the call.
    static void SetSettings(const Settings& settings_);
    static Settings GetSettings();

    // Replaces the scheduler (an empty one: events on the worker). Once it returns, the worker no
    // longer uses the old one, so the app may tear down what the old one delivered to. Tickets
    // reserved under the old one are then neither delivered nor cancelled: replace it only when
    // whatever holds them is going away too.
    static void SetScheduler(Scheduler scheduler_);

    static void SetScreenSize(float width_, float height_);
    static float ScreenWidth();
    static float ScreenHeight();
    // Where a banner of that size and position sits on the current screen: centred across, at the
    // top or bottom edge. A smart banner spans the width, 32 units high on a screen up to 400 units
    // high, 50 up to 720 and 90 above.
    static AdRect FrameFor(AdSize size_, AdPosition position_);

    // What the SDK draws over the app: banners that are shown and have an ad, in creation order,
    // and the id of the interstitial being shown, if any.
    static std::vector<ShownBanner> ShownBanners();
    static std::optional<std::string> ShownInterstitial();
    // The player dismisses the interstitial on screen; its closed event follows at once.
    static void DismissInterstitial();
    // Called whenever what ShownBanners or ShownInterstitial report may have changed, on the
    // thread that changed it (the app's, once a scheduler is set), so the app can redraw at once.
    static void SetShownChangedHandler(std::function<void()> handler_);

    // Blocks until the worker has answered every request made so far. Tests; never from a handler
    // running on the worker.
    static void WaitForWorker();
};

}  // namespace mirabelto::sdk::ads
