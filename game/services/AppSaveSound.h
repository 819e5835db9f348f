// The settings the settings dialog keeps: sound-effect and music volumes, 0.5 until the player
// changes them, and the language the player picked ("Sound_Language": a catalogue code such as
// "ja"; empty until picked, when the environment's language holds).
#pragma once

#include <cmath>
#include <string>

#include "game/services/AppSave.h"

namespace mirabelto::game {

class AppSaveSound final : public AppSave {
  public:
    static constexpr const char* VOLUME_SE = "Volume_SE";
    static constexpr const char* VOLUME_BGM = "Volume_BGM";
    static constexpr const char* LANGUAGE = "Language";
    static constexpr float DEFAULT_VOLUME = 0.5f;

    std::string GetLanguage() const { return Get(LANGUAGE, std::string_view()); }
    void SetLanguage(const std::string& code_) { Set(LANGUAGE, std::string_view(code_)); }

    // A stored volume that is not finite (a hand-edited "nan") reads as the default; setting one
    // is refused, so none is ever stored.
    float GetVolumeSE() const { return finiteOrDefault(Get(VOLUME_SE, DEFAULT_VOLUME)); }
    float GetVolumeBGM() const { return finiteOrDefault(Get(VOLUME_BGM, DEFAULT_VOLUME)); }
    void SetVolumeSE(float volume_) {
        if (std::isfinite(volume_)) Set(VOLUME_SE, volume_);
    }
    void SetVolumeBGM(float volume_) {
        if (std::isfinite(volume_)) Set(VOLUME_BGM, volume_);
    }
    // Stores the default volume for both.
    void Init();
    void DeleteAll() override;

  protected:
    std::string_view GroupKey() const override { return "Sound"; }

  private:
    static float finiteOrDefault(float v_) { return std::isfinite(v_) ? v_ : DEFAULT_VOLUME; }
};

}  // namespace mirabelto::game
