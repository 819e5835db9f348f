// The top of the engine: the one place that knows every engine component type.
#pragma once

namespace mirabelto {

class ComponentRegistry;

// The engine's own component types (UI, audio, animation, physics...).
void RegisterEngineComponents(ComponentRegistry& registry_);

}  // namespace mirabelto
