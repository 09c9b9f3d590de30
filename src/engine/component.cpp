#include "engine/component.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene_system.h"
#include "engine/time.h"

namespace engine {

Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), listMask_(other.listMask_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool enabled) {
  if (owner_) {
    Engine::Current().scenes().SetEnabled(*this, enabled);
  } else {
    // Without an owner there is no scene state to update, so the flag is simply stored.
    enabled_ = enabled;
  }
}

void Component::Invoke(std::function<void()> fn, float delay) { InvokeRepeating(std::move(fn), delay, 0); }

void Component::InvokeRepeating(std::function<void()> fn, float delay, float repeat) {
  // A component that is not running would only have the call cancelled;
  // Awake (enabled, object active, OnEnable still to come) may schedule.
  if (!activeEnabled_ && !(enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_)) {
    Debug::LogWarning("Invoke on '" + (owner_ ? owner_->name() : std::string("?")) +
                      "': the component is not running; the call is dropped");
    return;
  }
  const double due = Time::timeAsDouble() + (delay > 0 ? delay : 0);
  // A negative delay has counted as 0, and a repeat of 0 or less becomes 0, the value Invoke
  // passes for a single call.
  Engine::Current().scenes().Invoke(*this, std::move(fn), due, repeat > 0 ? repeat : 0);
}

void Component::CancelInvoke() { Engine::Current().scenes().CancelInvokes(*this); }

bool Component::IsInvoking() const { return Engine::Current().scenes().IsInvoking(*this); }

bool Component::OnMessage(std::string_view message, const MessageArg& arg) {
  (void)message;
  (void)arg;
  return false;
}

GameObject* PartRef::Resolve(const Component& owner) const { return Resolve(owner.gameObject()); }

GameObject* PartRef::Resolve(const GameObject& owner) const {
  if (!set_) return nullptr;
  // The shared lifetime record is tested before the cached pointer is handed out, because the part
  // may have been destroyed since. A failed lookup leaves cached_ null, so the next call searches
  // again and can find a part added later.
  if (cachedOwner_ == &owner && cached_ && cachedLife_ && cachedLife_->alive) return cached_;
  Transform* t = path_.empty() ? const_cast<Transform*>(&owner.transform()) : owner.transform().Find(path_);
  cached_ = t ? &t->gameObject() : nullptr;
  cachedLife_ = cached_ ? cached_->lifetime() : nullptr;
  cachedOwner_ = &owner;
  return cached_;
}

}  // namespace engine
