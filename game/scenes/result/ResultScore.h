// One number of the result board: the label "m_number" shows it in plain decimals.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Text;
}

namespace mirabelto::game {

class ResultScore final : public Component {
    MIRABELTO_COMPONENT(ResultScore)
  public:
    // The label shows score_ with no padding and no separators.
    void Setup(std::int32_t score_);
    Text* number() const { return m_number.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<Text> m_number;
};

}  // namespace mirabelto::game
