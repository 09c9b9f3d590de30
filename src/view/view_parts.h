#pragma once
// Small pieces the view classes share: finding their parts on a copy,
// taking effect copies from the pool, playing animation states.

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace view_parts {

// The effect, crater or ragdoll template of a Str name, as Res gives it
// (with its error line when missing). Looked up by the name's address and
// remembered, so that views asking for effects while the battle runs build
// no key texts; a template gone with its engine is looked up again.
engine::GameObject* Effect(const char* strName);
// The first animator of the object or its descendants, inactive ones too.
engine::Animator* FindAnimator(engine::GameObject& object);
// A descendant by child path; a single name not found there is looked for
// deeper in the tree (a muzzle point on a barrel). Null when missing.
engine::GameObject* Child(engine::GameObject& object, const char* path);
engine::Transform* ChildTransform(engine::GameObject& object, const char* path);
// A pooled copy of an effect template at a transform's world pose; nothing
// when either is missing.
void SpawnAt(engine::GameObject* effect, const engine::Transform* at);
// Plays a looping state from a random point of its cycle, so that figures
// started together are out of step.
void PlayOutOfStep(engine::Animator* anim, const char* state);
void Play(engine::Animator* anim, const char* state);

}  // namespace view_parts
