/*
 * Draws whatever the ads SDK reports as shown, using placeholder panels built from the engine's
 * own UI. One object that outlives scene loads carries two canvases: banners below, and a modal
 * interstitial above that stays inactive until needed. Sync() is the single path from SDK state to
 * the panels, run on the SDK's shown-changed event and again in every LateUpdate. In the other
 * direction go the canvas size, which the SDK needs to place banners, and the player's dismissal
 * of the interstitial.
 */
#include "game/ads/AdsOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/Text.h"
#include "sdk/ads/MobileAds.h"

namespace mirabelto::game {
namespace {

// Our own placeholder look: a dark frame, a pale fill, a yellow "AD" badge.
constexpr Color FRAME{0.16f, 0.17f, 0.22f, 1};
constexpr Color FILL{0.93f, 0.93f, 0.88f, 1};
constexpr Color BADGE{0.98f, 0.78f, 0.18f, 1};
constexpr Color INK{0.16f, 0.17f, 0.22f, 1};
constexpr Color SHADE{0.05f, 0.05f, 0.08f, 0.94f};

// Set by Awake() and read through Get(), whose null result means no overlay is there.
Ref<AdsOverlay> g_overlay;

GameObject* child(GameObject* parent_, const std::string& name_) {
    GameObject* o = Engine::Get().CreateObject(name_, nullptr, true);
    o->SetParent(parent_, false);
    return o;
}

// Fills the parent, less inset_ on each side. The size delta is relative to the parent and covers
// both sides, hence the factor 2: inset 8 inside the 520 x 760 card gives a 504 x 744 face.
RectTransform& stretch(GameObject* o_, float inset_ = 0) {
    return o_->MakeRect()
        .SetAnchors({0, 0}, {1, 1})
        .SetPivot({0.5f, 0.5f})
        .SetAnchoredPosition({0, 0})
        .SetSizeDelta({-2 * inset_, -2 * inset_});
}

Image* fill(GameObject* o_, Color color_, bool raycast_) {
    auto* image = o_->AddComponent<Image>();
    image->SetColor(color_);
    image->SetRaycastTarget(raycast_);
    return image;
}

// Labels never take presses, so the "X" drawn over the close button leaves the press to the
// button's own image.
Text* label(GameObject* o_, const std::string& text_, int size_, Color color_, TextAnchor anchor_) {
    auto* t = o_->AddComponent<Text>();
    t->SetText(text_).SetFontSize(size_).SetAlignment(anchor_);
    t->SetColor(color_);
    t->SetRaycastTarget(false);
    return t;
}

GameObject* overlayCanvas(GameObject* parent_, const std::string& name_, int order_, bool modal_) {
    GameObject* o = child(parent_, name_);
    o->AddComponent<Canvas>()->SetOverlay(true, modal_).SetSortOrder(order_);
    // Scaled like the game's own canvases, so one canvas unit is the same size above and below.
    o->AddComponent<CanvasScaler>()->SetReferenceResolution({640, 1136}).SetMatchWidthOrHeight(1);
    return o;
}

}  // namespace

// Repeated calls return the same overlay, so starting the ads again adds no second set of
// canvases.
AdsOverlay* AdsOverlay::Install() {
    if (AdsOverlay* existing = g_overlay.Get()) return existing;
    GameObject* o = Engine::Get().CreateObject("AdsOverlay");
    Engine::Get().DontDestroyOnLoad(o);
    return o->AddComponent<AdsOverlay>();
}

Canvas* AdsOverlay::BannerCanvas() {
    AdsOverlay* overlay = g_overlay.Get();
    return overlay ? overlay->m_bannerCanvas.Get() : nullptr;
}

// The canvases must exist before the handler is set, since Sync() writes into them. The closing
// Sync() gives the SDK its first screen size and picks up units already showing.
void AdsOverlay::Awake() {
    g_overlay = this;
    GameObject* banners = overlayCanvas(&gameObject(), "AdsBanners", 0, false);
    m_bannerCanvas = banners->GetComponent<Canvas>();
    buildInterstitial();
    sdk::ads::MobileAds::SetShownChangedHandler([this] { Sync(); });
    Sync();
}

// The handler captures `this`, so it must not outlast the component.
void AdsOverlay::OnDestroy() {
    sdk::ads::MobileAds::SetShownChangedHandler({});
}

// Polling also catches a resized canvas, which moves banners without any unit being shown or
// hidden.
void AdsOverlay::LateUpdate() {
    Sync();
}

void AdsOverlay::buildInterstitial() {
    GameObject* root = overlayCanvas(&gameObject(), "AdsInterstitial", 1, true);
    root->AddComponent<GraphicRaycaster>();
    // The key is bound by object name: the button created below must carry the same CLOSE_BUTTON
    // name.
    root->AddComponent<KeyBindings>()->Bind("Escape", CLOSE_BUTTON);
    // The shade takes every press that misses the card, so nothing goes through to the game.
    GameObject* shade = child(root, "AdShade");
    stretch(shade);
    fill(shade, SHADE, true);

    GameObject* card = child(root, "AdCard");
    card->MakeRect().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}).SetSizeDelta({520, 760});
    // The card takes presses too, so touching the ad neither closes it nor reaches the game.
    fill(card, FRAME, true);
    GameObject* face = child(card, "AdFace");
    stretch(face, 8);
    fill(face, FILL, false);
    GameObject* badge = child(face, "AdBadge");
    badge->MakeRect()
        .SetAnchors({0.5f, 1}, {0.5f, 1})
        .SetPivot({0.5f, 1})
        .SetAnchoredPosition({0, -60})
        .SetSizeDelta({220, 120});
    fill(badge, BADGE, false);
    label(badge, "AD", 88, INK, TextAnchor::MiddleCenter);
    GameObject* text = child(face, "AdUnit");
    text->MakeRect().SetAnchors({0, 0.5f}, {1, 0.5f}).SetSizeDelta({-40, 200});
    m_interstitialLabel = label(text, "", 30, INK, TextAnchor::MiddleCenter);
    GameObject* note = child(face, "AdNote");
    note->MakeRect()
        .SetAnchors({0, 0}, {1, 0})
        .SetPivot({0.5f, 0})
        .SetAnchoredPosition({0, 40})
        .SetSizeDelta({-40, 60});
    label(note, "placeholder interstitial", 26, INK, TextAnchor::MiddleCenter);

    GameObject* close = child(root, CLOSE_BUTTON);
    close->MakeRect()
        .SetAnchors({1, 1}, {1, 1})
        .SetPivot({1, 1})
        .SetAnchoredPosition({-24, -24})
        .SetSizeDelta({96, 96});
    fill(close, FRAME, true);
    // Only tells the SDK. The panel is hidden by Sync() once ShownInterstitial() comes back empty.
    close->AddComponent<Button>()->AddListener([] { sdk::ads::MobileAds::DismissInterstitial(); });
    GameObject* cross = child(close, "AdCloseMark");
    stretch(cross);
    label(cross, "X", 56, FILL, TextAnchor::MiddleCenter);

    root->SetActive(false);
    m_interstitial = root;
}

// Anchors and pivot sit at the parent's corner (0, 0), so Sync() can copy an SDK frame's position
// and size unchanged. No image here takes presses.
AdsOverlay::BannerPanel AdsOverlay::makeBannerPanel() {
    GameObject* root = child(&m_bannerCanvas->gameObject(), "AdBanner");
    root->MakeRect().SetAnchors({0, 0}, {0, 0}).SetPivot({0, 0});
    fill(root, FRAME, false);
    GameObject* face = child(root, "AdFace");
    stretch(face, 4);
    fill(face, FILL, false);
    GameObject* badge = child(face, "AdBadge");
    badge->MakeRect()
        .SetAnchors({0, 0}, {0, 1})
        .SetPivot({0, 0.5f})
        .SetAnchoredPosition({0, 0})
        .SetSizeDelta({72, 0});
    fill(badge, BADGE, false);
    label(badge, "AD", 34, INK, TextAnchor::MiddleCenter);
    GameObject* text = child(face, "AdUnit");
    // Leaves room for the 72-wide badge: 96 units narrower and shifted 36 right, the text starts
    // 84 from the left edge, 12 past the badge, and ends 12 from the right.
    stretch(text).SetAnchors({0, 0}, {1, 1}).SetSizeDelta({-96, 0}).SetAnchoredPosition({36, 0});
    return {root, label(text, "", 24, INK, TextAnchor::MiddleCenter)};
}

void AdsOverlay::Sync() {
    Canvas* canvas = m_bannerCanvas.Get();
    if (!canvas) return;
    const Vec2 size = canvas->Size();
    // Sent before the banners are read, so their frames fit the current canvas.
    sdk::ads::MobileAds::SetScreenSize(size.x, size.y);

    const std::vector<sdk::ads::ShownBanner> shown = sdk::ads::MobileAds::ShownBanners();
    while (m_banners.size() < shown.size()) m_banners.push_back(makeBannerPanel());
    // Panels are matched to banners by index and reused, never removed: with two panels and one
    // banner shown, the second is just deactivated.
    for (std::size_t i = 0; i < m_banners.size(); ++i) {
        GameObject* panel = m_banners[i].root.Get();
        if (!panel) continue;
        if (i >= shown.size()) {
            panel->SetActive(false);
            continue;
        }
        const sdk::ads::ShownBanner& b = shown[i];
        panel->MakeRect()
            .SetAnchoredPosition({b.frame.x, b.frame.y})
            .SetSizeDelta({b.frame.width, b.frame.height});
        if (Text* t = m_banners[i].label.Get()) {
            // The medium rectangle has room for its size; a smart banner is one line.
            const bool tall = b.frame.height >= 150;
            // A 300 x 250 rectangle gets its id and "300 x 250" on a second line; int() drops any
            // fraction.
            t->SetText(tall ? b.adUnitId + "\n" + std::to_string(int(b.frame.width)) + " x " +
                                  std::to_string(int(b.frame.height))
                            : b.adUnitId);
        }
        panel->SetActive(true);
    }

    const std::optional<std::string> interstitial = sdk::ads::MobileAds::ShownInterstitial();
    // The text is set before the panel is activated, so a new ad doesn't appear under the previous
    // unit's id.
    if (Text* t = m_interstitialLabel.Get(); t && interstitial) t->SetText(*interstitial);
    // SetActive() is called only on a change, though this runs every frame.
    if (GameObject* o = m_interstitial.Get(); o && o->activeSelf() != interstitial.has_value())
        o->SetActive(interstitial.has_value());
}

}  // namespace mirabelto::game
