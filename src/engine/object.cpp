/*
 * Numbers objects from 1 and marks their shared lifetime token dead on destruction.
 */
#include "engine/object.h"

namespace engine {
namespace {
int g_nextId = 1;
}

Object::Object() : id_(g_nextId++), life_(std::make_shared<Lifetime>()) {}
Object::Object(const Object&) : Object() {}
Object::~Object() { life_->alive = false; }

}  // namespace engine
