// What the ads SDK draws over the game: placeholder banners where the SDK puts them, and the shown
// interstitial full-screen above everything with its close button "BtnAdClose" (Escape presses it
// too). Both live on overlay canvases, so the game's input lock does not reach the close button,
// and the interstitial's canvas is modal: while it is shown the game gets no pointer or key input.
// Banners take no input. One instance, on a persistent object "AdsOverlay", made by Install().
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Canvas;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class AdsOverlay final : public Behaviour {
    MIRABELTO_COMPONENT(AdsOverlay)
  public:
    static constexpr const char* CLOSE_BUTTON = "BtnAdClose";

    // Creates the overlay on this engine once; later calls return the same one.
    static AdsOverlay* Install();
    // The canvas the banners are drawn on (its units are the SDK's screen units); nullptr before
    // Install.
    static Canvas* BannerCanvas();
    // Brings the drawn units up to date with what the SDK shows (also done every frame).
    void Sync();

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    struct BannerPanel {
        Ref<GameObject> root;
        Ref<Text> label;
    };
    BannerPanel makeBannerPanel();
    void buildInterstitial();

    Ref<Canvas> m_bannerCanvas;
    Ref<GameObject> m_interstitial;
    Ref<Text> m_interstitialLabel;
    std::vector<BannerPanel> m_banners;
};

}  // namespace mirabelto::game
