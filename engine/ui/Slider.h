// A slider: a value between minValue and maxValue (0..1 unless set) shown by a fill rectangle that
// stretches from the start of its area and a handle at the value. Pressing or dragging on it sets
// the value from the pointer's place along the track (the handle's parent rectangle, else the
// fill's parent, else the slider's own). onValueChanged runs when the value really changes.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace mirabelto {

class Slider final : public Component, public IPointerDownHandler, public IDragHandler {
    MIRABELTO_COMPONENT(Slider)
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value() const { return m_value; }
    // Clamped into the range; notifies when the value changes.
    Slider& SetValue(float value_);
    Slider& SetValueWithoutNotify(float value_);
    float normalizedValue() const;
    Slider& SetNormalizedValue(float t_) { return SetValue(m_min + (m_max - m_min) * t_); }
    float minValue() const { return m_min; }
    float maxValue() const { return m_max; }
    Slider& SetRange(float min_, float max_);
    bool interactable() const { return m_interactable; }
    Slider& SetInteractable(bool interactable_) {
        m_interactable = interactable_;
        return *this;
    }
    Slider& SetFillRect(GameObject* fill_);
    Slider& SetHandleRect(GameObject* handle_);
    Slider& SetDirection(Direction direction_);

    std::function<void(float)> onValueChanged;

    void OnPointerDown(PointerEventData& data_) override { setFromPointer(data_); }
    void OnDrag(PointerEventData& data_) override { setFromPointer(data_); }
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override { updateVisuals(); }

  private:
    void set(float value_, bool notify_);
    void setFromPointer(const PointerEventData& data_);
    void updateVisuals();

    float m_value = 0, m_min = 0, m_max = 1;
    bool m_interactable = true;
    Direction m_direction = Direction::LeftToRight;
    Ref<GameObject> m_fill, m_handle;
};

}  // namespace mirabelto
