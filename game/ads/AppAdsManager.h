// The service that ticks the load time-outs of video units once a frame. No kind of video exists
// yet, so CreateVideo returns nothing and the list stays empty; no start-up step creates the
// service either.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/ads/AdsVideoBase.h"
#include "game/app/MonoSingleton.h"

namespace mirabelto::game {

class AppAdsManager : public MonoSingleton<AppAdsManager> {
    MIRABELTO_COMPONENT(AppAdsManager)
  public:
    enum class VideoType : std::int32_t { Stamina = 0, Glory = 1, Help = 2 };

    // Empty for every type; changes nothing.
    std::shared_ptr<AdsVideoBase> CreateVideo(VideoType type_);
    // Units ticked each frame (empty entries are swept at the end of the pass that made them).
    const std::vector<std::shared_ptr<AdsVideoBase>>& Videos() const { return m_videoList; }

  protected:
    void OnAwake() override;
    void Update() override;

  private:
    std::vector<std::shared_ptr<AdsVideoBase>> m_videoList;
};

}  // namespace mirabelto::game
