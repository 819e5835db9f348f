#include "game/ads/AppAdsManager.h"

#include <algorithm>

namespace mirabelto::game {

std::shared_ptr<AdsVideoBase> AppAdsManager::CreateVideo(VideoType type_) {
    (void)type_;
    return nullptr;
}

void AppAdsManager::OnAwake() {
    m_videoList.clear();
}

void AppAdsManager::Update() {
    if (m_videoList.empty()) return;
    // The count is taken first: a unit added by a time-out callback waits for the next pass.
    const std::size_t n = m_videoList.size();
    const float delta = Engine::Get().DeltaTime();
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_videoList[i]) continue;
        m_videoList[i]->TimeUpdate(delta);
        if (m_videoList[i] && m_videoList[i]->IsRelease()) m_videoList[i] = nullptr;
    }
    std::erase(m_videoList, nullptr);
}

}  // namespace mirabelto::game
