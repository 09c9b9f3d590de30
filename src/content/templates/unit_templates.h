#pragma once
// The game's templates: every unit kind under "Prefabs/" + its UID name
// (the model from the model builders, then the view component its kind
// needs, wired to the model's parts), the four ragdolls and the crater under
// "Prefabs/", and the effects under "Prefabs/Effects/" + their Str names.
//
// Registration only records builders; each template is built the first time
// its path is loaded (Res::Load loads them all). Call RegisterTemplates once
// per engine, before Res::Load.

#include "game/enums.h"

namespace engine {
class GameObject;
}

namespace content {

struct ModelParts;

void RegisterTemplates();

// The builders RegisterTemplates records, for tests and tools.
void BuildUnitTemplate(engine::GameObject& root, game::UID uid);

// The view component of a kind on root, its template data taken from parts.
void AddUnitView(engine::GameObject& root, game::UID uid, const ModelParts& parts);

}  // namespace content
