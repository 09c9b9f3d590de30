#pragma once
// The battlefield effects under "Prefabs/Effects/" + their Str names, and
// the crater decal under "Prefabs/BombCrater".
//
// Each effect is a tree of particle systems. The root holds the layer that
// lasts longest (the smoke), so that AutoRelease, which watches the root,
// gives the copy back only once every layer has played out; the exhaust
// smoke is the one effect that its vehicle view releases instead. The
// explosions that dig a hole carry an ExplosionController with the crater.
//
// Registration records builders, replacing any registered before under the
// same paths; call it once per engine, before Res::Load.

namespace engine {
class GameObject;
}

namespace content::effects {

void RegisterEffectTemplates();

// The builder of one Str effect name (nothing for a name it does not know),
// and of the crater, for tests and tools.
void BuildEffect(engine::GameObject& root, const char* strName);
void BuildCrater(engine::GameObject& root);

// Every effect name, in Res's loading order.
inline constexpr int kEffectCount = 14;
const char* const* EffectNames();

}  // namespace content::effects
