/*
 * Hands the component types of the UI, animation, rendering, audio and physics folders to the
 * registry the caller passes in, with one Register call per type. Register gets nothing but the
 * type, as its template argument, so the includes above the function have to keep pace with the
 * calls in it. The function holds no state of its own.
 */
#include "engine/runtime/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace mirabelto {

// One line per engine component type; the folders that define them add theirs here.
void RegisterEngineComponents(ComponentRegistry& registry_) {
    (void)registry_;
    // A new type needs its header included above as well as a line here.
    registry_.Register<Animator>();
    registry_.Register<Canvas>();
    registry_.Register<CanvasScaler>();
    registry_.Register<GraphicRaycaster>();
    registry_.Register<EventSystem>();
    registry_.Register<Image>();
    registry_.Register<Text>();
    registry_.Register<Button>();
    registry_.Register<EventTrigger>();
    registry_.Register<Slider>();
    registry_.Register<ScrollRect>();
    registry_.Register<GridLayoutGroup>();
    registry_.Register<ParticleEmitter>();
    registry_.Register<SpriteRenderer>();
    registry_.Register<KeyBindings>();
    registry_.Register<AudioSource>();
    registry_.Register<AudioListener>();
    registry_.Register<Rigidbody2D>();
    // The two collider types share the header Collider2D.h; the other types each have a header of
    // their own name.
    registry_.Register<BoxCollider2D>();
    registry_.Register<PolygonCollider2D>();
}

}  // namespace mirabelto
