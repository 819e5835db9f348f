/*
 * Release and Load set their flags before calling the kind's own hook, so a callback raised inside
 * that hook has the last word on them.
 */
#include "game/ads/AdsVideoBase.h"

namespace mirabelto::game {

AdsVideoBase::AdsVideoBase() {
    m_onLoaded = [this] {
        m_isLoading = false;
        m_isLoaded = true;
    };
    m_onFailed = [this](std::int32_t) { m_isFailed = true; };
    m_onClose = [] {};
}

void AdsVideoBase::Setup() {
    setup();
}

void AdsVideoBase::Release() {
    m_isRelease = true;
    m_isLoading = false;
    m_isLoaded = true;
    release();
}

void AdsVideoBase::Load() {
    m_time = 0;
    m_isLoading = true;
    m_isLoaded = false;
    load();
}

void AdsVideoBase::Show() {
    show();
}

void AdsVideoBase::TimeUpdate(float delta_) {
    if (IsTimeOut() || m_isLoaded || !m_isLoading || m_isFailed || m_isRelease) return;
    m_time += delta_;
    // With a limit of 3, a tick of 0.2 at 2.9 raises here.
    if (m_timeOutSeconds <= m_time && m_onTimeOut) m_onTimeOut();
}

}  // namespace mirabelto::game
