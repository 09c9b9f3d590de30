#include "engine/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/presentation.h"
#include "engine/resources.h"
#include "engine/scene_system.h"
#include "engine/ui_system.h"

namespace engine {

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  // Counts the bytes that are not continuation bytes (binary 10xxxxxx), so C3 A9, one two-byte
  // character, adds 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

void Utf8PopBack(std::string& text) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    // Continuation bytes are dropped until the lead byte has gone too: removing C3 A9 pops A9,
    // then C3, and stops.
    if ((c & 0xC0) != 0x80) return;
  }
}

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0);
  anchorMax = glm::vec2(1);
  anchoredPosition = glm::vec2(0);
  sizeDelta = glm::vec2(0);
}

void RectTransform::Place(const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = offset;
}

// For a parent of 800 x 600 at the origin, anchors and pivot (1, 1), size (100, 50) and offset
// (-10, -10), both anchor corners are (800, 600), the pivot lands on (790, 590) and the result is
// x 690, y 540, 100 x 50. With spread anchors, sizeDelta is added to the anchored span instead of
// being the whole size.
Rect RectTransform::RectIn(const Rect& parent) const {
  const glm::vec2 origin(parent.x, parent.y);
  const glm::vec2 size(parent.width, parent.height);
  const glm::vec2 lo = origin + size * anchorMin;
  const glm::vec2 hi = origin + size * anchorMax;
  const glm::vec2 own = (hi - lo) + sizeDelta;
  const glm::vec2 pivotPos = lo + (hi - lo) * pivot + anchoredPosition;
  return {pivotPos.x - own.x * pivot.x, pivotPos.y - own.y * pivot.y, own.x, own.y};
}

Rect RectTransform::GetCanvasRect() const {
  // Walk up to the canvas, then back down applying each rectangle.
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    // The break comes before the push, so a RectTransform on the canvas object itself does not
    // take part. Without a canvas the screen in pixels is the start.
    if ((canvas = t->gameObject().GetComponent<Canvas>())) break;
    chain.push_back(&t->gameObject());
  }
  Rect r = canvas ? canvas->canvasRect() : Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  // The chain was gathered from the leaf upwards; the reverse walk gives each rectangle its
  // parent's finished one.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const auto* rt = (*it)->GetComponent<RectTransform>()) r = rt->RectIn(r);
  }
  return r;
}

Rect RectTransform::GetScreenRect() const {
  const Canvas* canvas = Canvas::Of(gameObject());
  const float s = canvas ? canvas->scaleFactor() : 1.0f;
  const Rect r = GetCanvasRect();
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms weighs doubling and halving alike. A 1600 x 600 screen against 800 x 600
  // gives lw 1 and lh 0: match 0 yields scale 2, match 1 yields 1, and match 0.5 yields about
  // 1.41.
  const float lw = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
  const float lh = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
  return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::canvasRect() const {
  const float s = scaleFactor();
  return {0, 0, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Canvas* Canvas::Of(const GameObject& object) {
  Canvas* found = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // The walk goes on after a hit, so with nested canvases the outermost one is returned.
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  }
  return found;
}

Canvas* Canvas::FindMain() {
  Canvas* found = nullptr;
  Engine::Current().scenes().lists().ForEachLive<Canvas>(ComponentList::Canvases, [&](Canvas& c) {
    const GameObject& go = c.gameObject();
    if (!found && !go.transform().parent() && go.GetComponent<Canvas>() == &c) found = &c;
  });
  return found;
}

Canvas* Canvas::FindMain(const Scene& scene) {
  Canvas* found = nullptr;
  GameObject::ForEachObject(false, [&](GameObject& go) {
    if (&go.scene() != &scene || go.transform().parent()) return true;
    Canvas* c = go.GetComponent<Canvas>();
    if (c && c->isActiveAndEnabled()) {
      found = c;
      return false;
    }
    return true;
  });
  return found;
}

void Image::CollectUi(RenderFrame& frame, const Rect& screenRect, float scale, const Rect& clip) const {
  UiDraw d;
  d.kind = sprite ? UiDraw::Kind::Image : UiDraw::Kind::Rect;
  d.rect = screenRect;
  d.color = drawColor();
  d.sprite = sprite.get();
  d.clip = clip;
  if (sprite && preserveAspect && sprite->rect.height > 0 && screenRect.height > 0) {
    // Shrinks one side and centers the sprite. A 200 x 100 sprite wants 2: in a 300 x 100
    // rectangle it becomes 200 wide and shifts by 50, in 100 x 100 it becomes 50 high and shifts
    // by 25. The height checks above keep both divisions defined.
    const float want = sprite->rect.width / sprite->rect.height;
    const float have = screenRect.width / screenRect.height;
    if (have > want) {
      d.rect.width = screenRect.height * want;
      d.rect.x += (screenRect.width - d.rect.width) * 0.5f;
    } else {
      d.rect.height = screenRect.width / want;
      d.rect.y += (screenRect.height - d.rect.height) * 0.5f;
    }
  }
  // Without a border there is nothing to hold fixed, so the sprite is drawn as a simple one.
  // Otherwise the scale lets borders grow with the canvas.
  if (sprite && type == ImageType::Sliced && sprite->border != glm::vec4(0)) {
    d.sliced = true;
    d.pixelsPerTexel = scale;
  }
  frame.ui.push_back(d);
}

void Text::CollectUi(RenderFrame& frame, const Rect& screenRect, float scale, const Rect& clip) const {
  if (text.empty()) return;
  UiDraw d;
  d.kind = UiDraw::Kind::Text;
  d.rect = screenRect;
  d.color = drawColor();
  d.alignment = alignment;
  d.bold = bold;
  d.clip = clip;
  const TextFitResult& laid = Layout(screenRect, scale);
  if (fit) {
    // The lines as measured, at the size chosen: the renderer breaks them
    // nowhere else.
    d.text = laid.text;
    d.fontSize = static_cast<float>(laid.pixelSize);
    d.wrap = false;
  } else {
    d.text = text;
    d.fontSize = fontSize * scale;
    d.wrap = wrap;
  }
  frame.ui.push_back(d);
}

const TextFitResult& Text::Layout(const Rect& screenRect, float scale) const {
  TextMetrics& metrics = CurrentTextMetrics();
  cachedRect_ = screenRect;
  if (cached_ && cachedText_ == text && cachedScale_ == scale && cachedSize_ == fontSize &&
      cachedMin_ == minFontSize && cachedLines_ == maxLines && cachedWrap_ == wrap && cachedBold_ == bold &&
      cachedFit_ == fit && cachedMetrics_ == &metrics && layoutWidth_ == screenRect.width &&
      layoutHeight_ == screenRect.height) {
    return layout_;
  }
  TextFitRequest request;
  request.fontSize = fontSize * scale;
  // Never below what a screen shows legibly, unless the label asks for less
  // from the start.
  request.minFontSize = std::min(request.fontSize, std::max(kMinReadablePixels,
                                 (minFontSize > 0 ? minFontSize : fontSize * kDefaultMinFontShare) * scale));
  request.maxLines = maxLines;
  request.wrap = wrap;
  request.bold = bold;
  request.boxWidth = screenRect.width;
  request.boxHeight = screenRect.height;
  layout_ = fit ? FitText(metrics, text, request) : MeasureText(metrics, text, request);
  cached_ = true;
  cachedText_ = text;
  cachedScale_ = scale;
  cachedSize_ = fontSize;
  cachedMin_ = minFontSize;
  cachedLines_ = maxLines;
  cachedWrap_ = wrap;
  cachedBold_ = bold;
  cachedFit_ = fit;
  cachedMetrics_ = &metrics;
  layoutWidth_ = screenRect.width;
  layoutHeight_ = screenRect.height;
  return layout_;
}

// Leaves pressed_ at false, so a copy made while the original is held down does not start out
// pressed.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {}

Graphic* Selectable::graphic() const {
  // A reference that is set but resolves to nothing gives null; it does not fall back to this
  // object's own graphic.
  if (targetGraphic.isSet()) {
    GameObject* go = targetGraphic.Resolve(*this);
    return go ? go->GetComponent<Graphic>() : nullptr;
  }
  return GetComponent<Graphic>();
}

void Selectable::OnPointerDown() { pressed_ = true; }
void Selectable::OnPointerUp() { pressed_ = false; }

void Selectable::OnDisable() {
  pressed_ = false;
  // White is the neutral factor in drawColor, so the graphic shows its plain color again.
  if (Graphic* g = graphic()) g->tint = Color::White();
}

void Selectable::LateUpdate() {
  // Disabled wins over pressed. The tint is written anew on each call, so a value set on the
  // graphic from elsewhere does not last.
  if (Graphic* g = graphic()) g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::Press() {
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

// Does not look at interactable or the active state as Press does; whoever delivers the click has
// to have checked them.
void Button::OnPointerClick() { onClick.Invoke(); }

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list and blocker hang under the canvas, not under this object, so they have to be removed
  // explicitly.
  Hide();
}

void Dropdown::SetValueWithoutNotify(int value) {
  // With no options the upper bound would be -1, below the lower one, which std::clamp does not
  // allow. With three options, 7 becomes 2 and -4 becomes 0.
  value_ = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::SetValue(int value) {
  const int old = value_;
  SetValueWithoutNotify(value);
  // Compared after clamping: with three options and value 2, setting 9 gives 2 again and raises
  // nothing.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The range check is needed because options is public and can shrink without value_ being
  // adjusted.
  const DropdownOption* option =
      value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (GameObject* go = captionText.Resolve(*this)) {
    if (Text* t = go->GetComponent<Text>()) t->text = option ? option->text : std::string();
  }
  if (GameObject* go = captionImage.Resolve(*this)) {
    if (Image* img = go->GetComponent<Image>()) img->sprite = option ? option->image : nullptr;
  }
}

bool Dropdown::expanded() const { return static_cast<bool>(list_); }

void Dropdown::OnPointerClick() {
  if (expanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Show() {
  if (expanded() || options.empty()) return;
  Canvas* canvas = Canvas::Of(gameObject());
  if (!canvas) return;
  Transform& root = canvas->transform();
  const Rect mine = GetComponent<RectTransform>() ? GetComponent<RectTransform>()->GetCanvasRect() : canvas->canvasRect();

  // Created before the list, so the list is the later sibling and lies on top. Its image is fully
  // transparent but keeps raycastTarget, which is what catches clicks outside the list.
  GameObject* blocker = GameObject::Create("Blocker", &root);
  blocker->AddComponent<RectTransform>()->Stretch();
  blocker->AddComponent<Image>()->color = Color::Clear();
  blocker->AddComponent<Button>()->onClick.AddListener(this, [this] { Hide(); });

  const float height = itemHeight * static_cast<float>(options.size());
  float y = mine.y - height;
  // Three options of 30 need 90 units: for a dropdown at y 50 and 30 high, y would be -40, so the
  // list starts at 80 instead.
  if (y < 0) y = mine.y + mine.height;  // no room below: open upwards
  GameObject* list = GameObject::Create("Dropdown List", &root);
  auto* rt = list->AddComponent<RectTransform>();
  // With anchors and pivot at zero, anchoredPosition is the list's lower left corner in canvas
  // units, the same units as the dropdown's own rectangle.
  rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0);
  rt->anchoredPosition = glm::vec2(mine.x, y);
  rt->sizeDelta = glm::vec2(mine.width, height);
  list->AddComponent<Image>()->color = Color(0.95f, 0.95f, 0.95f, 1);

  float fontSize = 14;
  if (GameObject* go = captionText.Resolve(*this)) {
    if (Text* t = go->GetComponent<Text>()) fontSize = t->fontSize;
  }
  const float n = static_cast<float>(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text, &list->transform());
    auto* irt = item->AddComponent<RectTransform>();
    // Y points up, so rows are counted down from 1: of four options the first spans 0.75 to 1 and
    // the last 0 to 0.25.
    irt->anchorMin = glm::vec2(0, 1 - static_cast<float>(i + 1) / n);
    irt->anchorMax = glm::vec2(1, 1 - static_cast<float>(i) / n);
    irt->sizeDelta = glm::vec2(0);
    item->AddComponent<Image>()->color = static_cast<int>(i) == value_ ? Color(0.8f, 0.85f, 1, 1) : Color::White();
    const int index = static_cast<int>(i);
    item->AddComponent<Button>()->onClick.AddListener(this, [this, index] {
      // Closing first lets onValueChanged listeners find the dropdown closed; if one opens it
      // again, no later Hide undoes that.
      Hide();
      SetValue(index);
    });
    GameObject* label = GameObject::Create("Item Label", &item->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->Stretch();
    // The centered pivot splits the -10 into a margin of 5 units on the left and right.
    lrt->sizeDelta = glm::vec2(-10, 0);
    Text* text = label->AddComponent<Text>();
    text->text = options[i].text;
    text->fontSize = fontSize;
    text->color = Color::Black();
    text->alignment = TextAnchor::MiddleLeft;
  }
  list_ = list;
  blocker_ = blocker;
}

void Dropdown::Hide() {
  GameObject::Destroy(list_.Get());
  GameObject::Destroy(blocker_.Get());
  list_.Reset();
  blocker_.Reset();
}

void InputField::Start() { Refresh(); }

// Text set directly passes neither contentType nor characterLimit; Type applies those before it
// calls this. Equal text raises no event, so Backspace on an empty field is silent.
void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
  std::string next = selected_ ? std::string() : text_;
  selected_ = false;
  size_t length = Utf8Length(next);
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    const std::string_view cp = utf8.substr(i, len);
    i += len;
    if (characterLimit > 0 && static_cast<int>(length) >= characterLimit) break;
    bool ok = true;
    switch (contentType) {
      case InputContentType::Standard:
        ok = c >= 0x20 && c != 0x7F;
        break;
      case InputContentType::Alphanumeric:
        ok = c < 0x80 && std::isalnum(c);
        break;
      case InputContentType::IntegerNumber:
        ok = (c >= '0' && c <= '9') || (c == '-' && next.empty());
        break;
      case InputContentType::DecimalNumber:
        ok = (c >= '0' && c <= '9') || (c == '-' && next.empty()) ||
             (c == '.' && next.find('.') == std::string::npos);
        break;
    }
    if (!ok) continue;
    next.append(cp);
    ++length;
  }
  SetText(std::move(next));
}

void InputField::Backspace() {
  std::string next = text_;
  if (selected_) {
    next.clear();
    selected_ = false;
  }
  Utf8PopBack(next);
  SetText(std::move(next));
}

void InputField::OnPointerClick() { Engine::Current().presentation().ui().Select(this); }

void InputField::OnSelect() {
  focused_ = true;
  selected_ = selectAllOnFocus && !text_.empty();
}

void InputField::OnDeselect() {
  selected_ = false;
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::Update() {
  if (!focused_) return;
  // Typed text goes in before Return ends the edit, so characters from the same frame are part of
  // what onEndEdit receives.
  if (!Input::inputString().empty()) Type(Input::inputString());
  if (Input::GetKeyDown(Key::Backspace)) Backspace();
  if (Input::GetKeyDown(Key::Return)) Engine::Current().presentation().ui().Select(nullptr);
}

void InputField::Refresh() {
  if (GameObject* go = textComponent.Resolve(*this)) {
    if (Text* t = go->GetComponent<Text>()) t->text = text_;
  }
  if (GameObject* go = placeholder.Resolve(*this)) go->SetActive(text_.empty());
}

void PopupOpener::OpenPopup() {
  // Without a delay the popup exists when this returns and popup() can be used at once; with one,
  // it appears only when the delayed call runs.
  if (delay > 0) {
    Invoke([this] { CreatePopup(); }, delay);
  } else {
    CreatePopup();
  }
}

void PopupOpener::CreatePopup() {
  Canvas* canvas = Canvas::FindMain(gameObject().scene());
  if (!canvas) canvas = Canvas::FindMain();
  if (!canvas) {
    Debug::LogError("PopupOpener on '" + name() + "': no canvas to open the popup on");
    return;
  }
  const GameObject* source = popupObject ? popupObject : Resources::LoadTemplate(popupTemplate);
  if (!source) {
    Debug::LogError("PopupOpener on '" + name() + "': popup template '" + popupTemplate + "' not found");
    return;
  }
  GameObject* bg = GameObject::Create("PopupBackground", &canvas->transform());
  bg->AddComponent<RectTransform>()->Stretch();
  bg->AddComponent<Image>()->color = backgroundColor;
  GameObject* popup = GameObject::Instantiate(*source, &canvas->transform());
  Popup* p = popup->GetComponent<Popup>();
  if (!p) p = popup->AddComponent<Popup>();
  p->background_ = bg;
  popup_ = popup;
  background_ = bg;
}

void PopupOpener::ClosePopup() {
  GameObject::Destroy(popup_.Get());
  GameObject::Destroy(background_.Get());
  popup_.Reset();
  background_.Reset();
}

void Popup::Close() {
  // The background is a sibling, not a child, so destroying the popup alone would leave it
  // blocking the screen.
  GameObject::Destroy(background_.Get());
  GameObject::Destroy(&gameObject());
}

namespace {
UiSystem& Ui() { return Engine::Current().presentation().ui(); }
}  // namespace

bool EventSystem::IsPointerOverGameObject() { return Ui().RaycastTop(Input::mousePosition()) != nullptr; }

bool EventSystem::IsPointerOverGameObject(int fingerId) {
  for (const Touch& t : Input::touches()) {
    if (t.fingerId == fingerId) return Ui().RaycastTop(t.position) != nullptr;
  }
  // A finger that is not among the current touches is over nothing.
  return false;
}

GameObject* EventSystem::Raycast(const glm::vec2& screenPoint) { return Ui().RaycastTop(screenPoint); }

void EventSystem::RaycastAll(const glm::vec2& screenPoint, std::vector<GameObject*>& out) {
  Ui().Raycast(screenPoint, out);
}

GameObject* EventSystem::currentSelectedGameObject() {
  Selectable* s = Ui().selected();
  return s ? &s->gameObject() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  Selectable* s = nullptr;
  if (object) {
    for (const auto& c : object->components()) {
      // If no component is a Selectable, the last cast leaves s null and the call below clears the
      // selection, just as a null object does.
      if ((s = dynamic_cast<Selectable*>(c.get()))) break;
    }
  }
  Ui().Select(s);
}

}  // namespace engine
