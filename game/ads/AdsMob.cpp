#include "game/ads/AdsMob.h"

#include <memory>

#include "engine/core/Engine.h"
#include "game/ads/AdsOverlay.h"
#include "sdk/ads/MobileAds.h"

namespace mirabelto::game {
namespace {

// Hands the SDK's events to this engine's queue for as long as the engine lives: systems go after
// every object, so units have cancelled their tickets by then, and once the scheduler is reset no
// worker touches the queue again.
class AdsDelivery final : public EngineSystem {
  public:
    explicit AdsDelivery(Engine& engine_) {
        sdk::ads::Scheduler s;
        s.reserve = [&engine_](double delay_) {
            return engine_.mainThread().Reserve(engine_.Time() + delay_);
        };
        s.deliver = [&engine_](sdk::ads::Scheduler::Ticket ticket_, std::function<void()> event_) {
            engine_.mainThread().Fill(ticket_, std::move(event_));
        };
        s.cancel = [&engine_](sdk::ads::Scheduler::Ticket ticket_) { engine_.mainThread().Cancel(ticket_); };
        s.fail = [&engine_](sdk::ads::Scheduler::Ticket, std::exception_ptr error_) {
            engine_.mainThread().Throw(std::move(error_));
        };
        sdk::ads::MobileAds::SetScheduler(std::move(s));
    }
    ~AdsDelivery() override { sdk::ads::MobileAds::SetScheduler({}); }
};

}  // namespace

void AdsMob::Init(bool fill_) {
    Engine& engine = Engine::Get();
    sdk::ads::Settings settings = sdk::ads::MobileAds::GetSettings();
    settings.fill = fill_;
    sdk::ads::MobileAds::SetSettings(settings);
    if (!engine.GetSystem<AdsDelivery>()) engine.AddSystem(std::make_unique<AdsDelivery>(engine));
    AdsOverlay::Install();
    // The start's status is not examined: units work whatever it says.
    sdk::ads::MobileAds::Initialize([](const sdk::ads::InitializationStatus&) {});
}

}  // namespace mirabelto::game
