// The angry face after a wrong call: its two poses alternate every 3 frames for 2.0 s of frame
// time, an angry voice plays, and all screen input is off meanwhile (the penalty of a wrong call).
// Ojisan() is the angry man (the Oba button pressed on a man), Obasan() the angry woman.
//
// The round calls Setup once and DoUpdate every frame, also after the round has ended, so a
// running reaction always finishes and always turns input back on. Poses come from the atlas
// "SpriteAtlas/Angry": "<pattern>_1a" first, then "<pattern>_1b". The picture changes by frames,
// while the length of the reaction is frame time: input is off for exactly as many frames as it
// takes 2.0 s of frame time to pass. A missing atlas or pose leaves the face blank; the lock
// still holds.
// Template field: "m_renderer" (the face's node, with an Image; hidden while idle). The face is a
// UI image rather than a world sprite so that it draws over the line of characters and over the
// play screen's own pictures, whatever canvases lie in between.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class SpriteAtlas;
class Image;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameAngry final : public Behaviour {
    MIRABELTO_COMPONENT(InGameAngry)
  public:
    static constexpr const char* ATLAS = "SpriteAtlas/Angry";
    static constexpr float LIMIT_TIME = 2.0f;
    static constexpr int FRAMES_PER_PICTURE = 3;
    // Far below any frame time, far above the rounding of a 2 s count-down in single precision.
    static constexpr float TIME_TOLERANCE = 1e-4f;

    // Loads the atlas and hides the face.
    void Setup();
    // "Voice_AngryOjisan01", then the reaction with "ojisanAngry_{0}".
    void Ojisan();
    // "Voice_AngryObasan01", then the reaction with "obasanAngry_{0}".
    void Obasan();
    // Once per frame, always, with the time the lock is to count in seconds: the round passes its
    // frame time while its clock runs (or has run out), and 0 while a pause holds the clock.
    void DoUpdate(float deltaTime_);

    bool running() const { return m_limitTime > 0; }
    float limitTime() const { return m_limitTime; }
    Image* renderer() const { return m_renderer.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    // imgName_ holds "{0}", where the pose ("1a", "1b") goes.
    void angry(const std::string& imgName_);
    void end();
    void showFace(bool show_);
    void showPose(const std::string& name_);

    Ref<Image> m_renderer;
    std::shared_ptr<SpriteAtlas> m_atlas;
    float m_limitTime = 0;
    std::array<std::string, 2> m_imgNames;
    int m_imgIdx = 0;
    int m_cnt = 0;
    std::set<std::string> m_missing;  // poses already reported missing, so a reaction logs once
};

}  // namespace mirabelto::game
