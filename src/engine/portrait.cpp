/*
 * Builds a small off-world set around a copy of an object, has a camera draw it into a texture,
 * and puts the set to sleep. Create claims a slot, copies the source's mesh and sprite renderers,
 * measures the copy's corners in world space, places the camera so that they fit, adds a light and
 * calls Refresh. Refresh wakes the parts and requests a render; LateUpdate waits until the frame
 * builder has used up that request, then switches the parts off. The parts are reached through
 * references holding the names "Camera", "Model" and "Light", so the objects made in Create must
 * carry exactly those names.
 */
#include "engine/portrait.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/mesh.h"
#include "engine/renderers.h"
#include "engine/resources.h"

namespace engine {
namespace {

// Sets stand in a row under the world, this far apart.
constexpr float kSlotSpacing = 1000.0f;

// All sets share one layer, so distance alone keeps a neighbour out of the picture. Slot 2 stands
// at (2000, -10000, 0).
glm::vec3 SlotPosition(int slot) { return {static_cast<float>(slot) * kSlotSpacing, -10000.0f, 0}; }

// Finds the lowest number no existing portrait holds, so places are reused: with 0, 1 and 3 taken
// it returns 2.
int FreeSlot() {
  std::vector<int> used;
  for (const Portrait* p : GameObject::FindObjectsOfType<Portrait>(true)) used.push_back(p->slotIndex());
  int slot = 0;
  while (std::find(used.begin(), used.end(), slot) != used.end()) ++slot;
  return slot;
}

// Copies the visible parts of source under parent: objects with their names,
// local poses and active flags, and their mesh and sprite renderers.
GameObject* CopyVisible(const GameObject& source, Transform* parent) {
  GameObject* copy = GameObject::Create(source.name(), parent);
  copy->SetLayer(kOffscreenLayer);
  const Transform& t = source.transform();
  copy->transform().SetLocalPosition(t.localPosition());
  copy->transform().SetLocalRotation(t.localRotation());
  copy->transform().SetLocalScale(t.localScale());
  for (const auto& c : source.components()) {
    if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c.get())) {
      copy->AddComponent<MeshRenderer>(*mesh);
    } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get())) {
      copy->AddComponent<SpriteRenderer>(*sprite);
    }
  }
  for (const Transform* child : t.children()) {
    GameObject* part = CopyVisible(child->gameObject(), &copy->transform());
    // Only children get their flag copied, so the top object stays active even if the source
    // itself is switched off.
    if (!child->gameObject().activeSelf()) part->SetActive(false);
  }
  return copy;
}

// Corners of the world boxes around what the shown renderers of root draw.
void VisibleCorners(const GameObject& root, std::vector<glm::vec3>& out) {
  // The three low bits of i choose between lo and hi for x, y and z: i = 5 gives (hi.x, lo.y,
  // hi.z). Corners are transformed one by one because a rotated box cannot be described by its two
  // extremes.
  const auto add = [&](const glm::mat4& m, const glm::vec3& lo, const glm::vec3& hi) {
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      out.emplace_back(m * glm::vec4(corner, 1));
    }
  };
  std::vector<Renderer*> renderers;
  root.GetComponentsInChildren<Renderer>(renderers);
  for (const Renderer* r : renderers) {
    if (!r->enabled()) continue;
    const glm::mat4& m = r->transform().localToWorldMatrix();
    // The same test as in MeshRenderer::Collect, so a mesh that draws nothing does not widen the
    // framing.
    if (const auto* mr = dynamic_cast<const MeshRenderer*>(r); mr && mr->mesh && !mr->mesh->indices.empty()) {
      add(m, mr->mesh->bounds().min, mr->mesh->bounds().max);
    } else if (const auto* sr = dynamic_cast<const SpriteRenderer*>(r); sr && sr->sprite) {
      const glm::vec2 size = sr->sprite->worldSize();
      // The pivot is a fraction of the size: a 2 by 4 sprite with pivot (0.5, 0) spans (-1, 0) to
      // (1, 4).
      const glm::vec2 lo = -sr->sprite->pivot * size;
      add(m, glm::vec3(lo, 0), glm::vec3(lo + size, 0));
    }
  }
}

}  // namespace

Portrait* Portrait::Create(std::string_view templatePath, const PortraitSettings& settings) {
  const GameObject* source = Resources::LoadTemplate(templatePath);
  if (!source) {
    Debug::LogError("portrait: no template '" + std::string(templatePath) + "'");
    return nullptr;
  }
  return Create(*source, settings);
}

Portrait* Portrait::Create(const GameObject& source, const PortraitSettings& settings) {
  // Must come before the new Portrait is added, whose slot_ starts at 0 and would make slot 0 look
  // taken.
  const int slot = FreeSlot();
  GameObject* root = GameObject::Create("Portrait " + source.name());
  root->SetLayer(kOffscreenLayer);
  root->transform().SetPosition(SlotPosition(slot));
  GameObject* model = CopyVisible(source, &root->transform());
  model->SetName("Model");
  // The source's own offset would move the model away from its slot; its rotation and scale are
  // kept.
  model->transform().SetLocalPosition(glm::vec3(0));

  std::vector<glm::vec3> corners;
  VisibleCorners(*model, corners);
  if (corners.empty()) {
    Debug::LogWarning("portrait: '" + source.name() + "' shows nothing");
    // A unit cube stands in, so that the framing below still has corners to work with.
    corners = {SlotPosition(slot) - glm::vec3(0.5f), SlotPosition(slot) + glm::vec3(0.5f)};
  }
  glm::vec3 lo = corners[0], hi = corners[0];
  for (const glm::vec3& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  const glm::vec3 centre = (lo + hi) * 0.5f;

  auto* portrait = root->AddComponent<Portrait>();
  portrait->slot_ = slot;
  portrait->texture_ = RenderTexture::Create(settings.width, settings.height, "Portrait " + source.name());
  portrait->sprite_ = Sprite::FromRenderTexture(portrait->texture_, source.name());

  GameObject* camObj = GameObject::Create("Camera", &root->transform());
  camObj->SetLayer(kOffscreenLayer);
  // The rotation is set first because the framing reads the view axes from it; the position
  // follows once the distance is known.
  camObj->transform().SetEulerAngles({settings.pitch, settings.yaw, 0});
  const Transform& view = camObj->transform();
  const glm::vec3 right = view.right(), up = view.up(), forward = view.forward();

  // The camera backs off along its view axis until every corner lies inside
  // both fields of view, shrunk by the margin.
  const float aspect = static_cast<float>(portrait->texture_->width()) /
                       static_cast<float>(portrait->texture_->height());
  // Keeps the tangent below positive and finite, since it is divided by.
  const float fov = std::clamp(settings.fieldOfView, 1.0f, 170.0f);
  const float margin = std::max(settings.margin, 0.01f);
  // Dividing by the margin narrows the usable view: 30 degrees and 1.1 give 0.268 / 1.1 = 0.244,
  // so a corner 1 unit above the centre needs a distance of about 4.1.
  const float tanV = std::tan(glm::radians(fov) * 0.5f) / margin;
  const float tanH = tanV * aspect;
  float distance = 0;
  for (const glm::vec3& c : corners) {
    const glm::vec3 v = c - centre;
    const float z = glm::dot(v, forward);
    // A corner at depth distance + z fits when its sideways offset is at most that depth times the
    // tangent. Solved for distance, this makes corners nearer the camera (negative z) ask for
    // more.
    distance = std::max({distance, std::abs(glm::dot(v, right)) / tanH - z, std::abs(glm::dot(v, up)) / tanV - z});
  }
  float nearest = distance, farthest = distance;
  for (const glm::vec3& c : corners) {
    const float depth = distance + glm::dot(c - centre, forward);
    nearest = std::min(nearest, depth);
    farthest = std::max(farthest, depth);
  }
  camObj->transform().SetPosition(centre - forward * distance);
  auto* cam = camObj->AddComponent<Camera>();
  // Left disabled so that it draws only on request, not in every frame.
  cam->SetEnabled(false);
  cam->targetTexture = portrait->texture_;
  cam->fieldOfView = fov;
  // Slack on both sides of the model: depths 3 to 5 give planes at 1.5 and 7.6. The floor keeps
  // the near plane above zero.
  cam->nearClipPlane = std::max(nearest * 0.5f, 0.01f);
  cam->farClipPlane = farthest * 1.5f + 0.1f;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = settings.background;
  cam->cullingMask = 1u << kOffscreenLayer;

  GameObject* lightObj = GameObject::Create("Light", &root->transform());
  lightObj->SetLayer(kOffscreenLayer);
  // From above, a little to the camera's left.
  lightObj->transform().SetEulerAngles({50, settings.yaw - 40, 0});
  auto* light = lightObj->AddComponent<Light>();
  light->color = settings.lightColor;
  light->intensity = settings.lightIntensity;

  // Comes last, because Refresh does nothing until the camera object and its Camera exist.
  portrait->Refresh();
  return portrait;
}

Camera* Portrait::camera() const {
  GameObject* go = camera_.Resolve(*this);
  return go ? go->GetComponent<Camera>() : nullptr;
}

GameObject* Portrait::model() const { return model_.Resolve(*this); }

// The root stays active, as it carries the Portrait whose LateUpdate has to run.
void Portrait::SetSetActive(bool active) {
  for (const PartRef* part : {&camera_, &model_, &light_}) {
    if (GameObject* go = part->Resolve(*this)) go->SetActive(active);
  }
}

void Portrait::Refresh() {
  Camera* cam = camera();
  if (!cam) return;
  // The parts must be on before the frame is built, since only live objects are visited there.
  SetSetActive(true);
  cam->Render();
  waiting_ = true;
}

bool Portrait::drawn() const {
  const Camera* cam = camera();
  return cam && !cam->renderRequested();
}

void Portrait::LateUpdate() {
  if (!waiting_ || !drawn()) return;
  // Cleared so that the parts are switched off once per request.
  waiting_ = false;
  SetSetActive(false);
}

}  // namespace engine
