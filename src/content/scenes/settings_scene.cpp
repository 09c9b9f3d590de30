#include "content/scenes/settings_scene.h"

#include <algorithm>
#include <string>

#include "content/game_settings.h"
#include "content/scenes/scenes.h"
#include "content/scenes/setup_widgets.h"
#include "content/scenes/widgets.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "setup/ui_text.h"
#include "sound/sound_manager.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;

const Color kBlocker{0, 0, 0, 0.6f};
const Color kBox{0.10f, 0.11f, 0.09f, 0.97f};
const Color kChosen{0.85f, 0.62f, 0.20f, 1};
const Color kNotChosen{0.33f, 0.38f, 0.27f, 1};

constexpr float kRowHeight = 66;
constexpr float kFirstRow = -110;
constexpr float kControlsX = 330;  // from the box's left edge

engine::Text* ChildText(GameObject& root, const std::string& path) {
  engine::Transform* t = root.transform().Find(path);
  if (!t) return nullptr;
  if (auto* text = t->gameObject().GetComponent<engine::Text>()) return text;
  if (engine::Transform* label = t->Find("Text")) return label->gameObject().GetComponent<engine::Text>();
  return nullptr;
}

void Highlight(GameObject& root, const std::string& path, bool chosen) {
  if (engine::Transform* t = root.transform().Find(path)) {
    if (auto* image = t->gameObject().GetComponent<engine::Image>()) image->color = chosen ? kChosen : kNotChosen;
  }
}

// One row: its label at the left, an empty holder for the controls.
GameObject& Row(GameObject& box, const char* name, const char* key, int index) {
  const float y = kFirstRow - kRowHeight * static_cast<float>(index);
  Label(box, std::string(name) + "Label", key, kTopLeft, {290, 56}, {40, y}, style::kButtonText, engine::TextAnchor::MiddleLeft);
  return *MakeRect(box, name, kTopLeft, {480, 56}, {kControlsX, y});
}

class EscapeCloses : public engine::ComponentOf<EscapeCloses> {
 public:
  engine::WeakRef<SettingsPanel> panel;

 protected:
  void Update() override {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    if (SettingsPanel* p = panel.Get()) p->Close();
  }
};

}  // namespace

void SettingsPanel::OnEnable() {
  asked_ = {0, 0};
  Refresh();
  if (pauseWhileShown && !holding_) {
    heldTimeScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
    holding_ = true;
  }
}

void SettingsPanel::OnDisable() {
  if (holding_) {
    engine::Time::SetTimeScale(heldTimeScale_);
    holding_ = false;
  }
}

void SettingsPanel::Close() {
  if (onClose) onClose();
}

void SettingsPanel::StepVolume(bool music, int delta) {
  const GameOptions o = GameSettings::Load();
  const int now = music ? o.musicVolume : o.effectsVolume;
  // Steps land on multiples of the step, whatever the stored value was.
  const int step = GameSettings::kVolumeStep;
  const int next = std::clamp(delta > 0 ? (now / step + 1) * step : ((now + step - 1) / step - 1) * step, 0, 100);
  if (music) {
    GameSettings::SetMusicVolume(next);
  } else {
    GameSettings::SetEffectsVolume(next);
  }
  Refresh();
}

std::pair<int, int> SettingsPanel::ShownWindowSize() const {
  if (asked_.first > 0 && asked_.second > 0) return asked_;
  if (GameSettings::host().currentWindowSize) {
    const std::pair<int, int> now = GameSettings::host().currentWindowSize();
    if (now.first > 0 && now.second > 0) return now;
  }
  const GameOptions o = GameSettings::Load();
  return {o.windowWidth, o.windowHeight};
}

void SettingsPanel::StepWindowSize(int delta) {
  const auto& sizes = GameSettings::WindowSizes();
  const int count = static_cast<int>(sizes.size());
  const auto at = std::find(sizes.begin(), sizes.end(), ShownWindowSize());
  // A size the list lacks steps to the list's ends.
  const int index = at == sizes.end() ? (delta > 0 ? 0 : count - 1)
                                      : ((static_cast<int>(at - sizes.begin()) + delta) % count + count) % count;
  asked_ = sizes[static_cast<std::size_t>(index)];
  GameSettings::SetWindowSize(asked_.first, asked_.second);
  Refresh();
}

void SettingsPanel::Refresh() {
  GameObject& root = gameObject();
  const GameOptions o = GameSettings::Load();
  const bool korean = o.language.empty() ? engine::Application::systemLanguage() == engine::SystemLanguage::Korean
                                         : o.language == "ko";
  Highlight(root, "Box/Language/English", !korean);
  Highlight(root, "Box/Language/Korean", korean);
  if (engine::Text* t = ChildText(root, "Box/Music/Value")) t->text = std::to_string(o.musicVolume);
  if (engine::Text* t = ChildText(root, "Box/Effects/Value")) t->text = std::to_string(o.effectsVolume);
  if (engine::Text* t = ChildText(root, "Box/Fullscreen/Toggle")) t->text = setup::Tr(o.fullscreen ? "On" : "Off");
  Highlight(root, "Box/Fullscreen/Toggle", o.fullscreen);
  if (engine::Text* t = ChildText(root, "Box/Window/Value")) {
    const std::pair<int, int> shown = ShownWindowSize();
    t->text = GameSettings::SizeText(shown.first, shown.second);
  }
  // Without a choice of the player's, the quality the renderer draws with.
  std::string quality = o.graphicsQuality;
  if (quality.empty() && GameSettings::host().currentQuality) quality = GameSettings::host().currentQuality();
  for (const char* q : {"low", "medium", "high"}) {
    std::string name = q;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    Highlight(root, "Box/Quality/" + name, quality == q);
  }
}

SettingsPanel* BuildSettingsPanel(GameObject& canvas, const char* closeKey) {
  GameObject* root = GameObject::Create("Settings", &canvas.transform());
  root->AddComponent<engine::RectTransform>()->Stretch();
  // Blocks what lies beneath, as a popup's background does.
  root->AddComponent<engine::Image>()->color = kBlocker;
  auto* panel = root->AddComponent<SettingsPanel>();
  GameObject& box = MakePanel(*root, "Box", kCenter, {860, 640}, {0, 0}, kBox)->gameObject();
  Label(box, "Title", "Settings", kTop, {600, 70}, {0, -20}, style::kLarge)->bold = true;

  GameObject& language = Row(box, "Language", "Language", 0);
  // Each language by its own name, so that a player finds theirs whatever is shown.
  MakeButton(language, "English", "English", kTopLeft, {200, 56}, {0, 0}, panel, [panel] {
    GameSettings::SetLanguage("en");
    panel->Refresh();
  });
  MakeButton(language, "Korean", "한국어", kTopLeft, {200, 56}, {220, 0}, panel, [panel] {
    GameSettings::SetLanguage("ko");
    panel->Refresh();
  });

  const struct {
    const char* name;
    const char* key;
    bool music;
  } volumes[] = {{"Music", "Music volume", true}, {"Effects", "Effects volume", false}};
  int index = 1;
  for (const auto& v : volumes) {
    GameObject& row = Row(box, v.name, v.key, index++);
    const bool music = v.music;
    MakeButton(row, "Down", "-", kTopLeft, {80, 56}, {0, 0}, panel, [panel, music] { panel->StepVolume(music, -1); });
    MakeText(row, "Value", "", kTopLeft, {120, 56}, {90, 0}, style::kHeading);
    MakeButton(row, "Up", "+", kTopLeft, {80, 56}, {220, 0}, panel, [panel, music] { panel->StepVolume(music, 1); });
  }

  GameObject& fullscreen = Row(box, "Fullscreen", "Fullscreen", index++);
  MakeButton(fullscreen, "Toggle", "", kTopLeft, {200, 56}, {0, 0}, panel, [panel] {
    GameSettings::SetFullscreen(!GameSettings::Load().fullscreen);
    panel->Refresh();
  });

  GameObject& window = Row(box, "Window", "Window size", index++);
  MakeButton(window, "Smaller", "<", kTopLeft, {80, 56}, {0, 0}, panel, [panel] { panel->StepWindowSize(-1); });
  MakeText(window, "Value", "", kTopLeft, {200, 56}, {90, 0}, style::kButtonText);
  MakeButton(window, "Larger", ">", kTopLeft, {80, 56}, {300, 0}, panel, [panel] { panel->StepWindowSize(1); });

  GameObject& quality = Row(box, "Quality", "Graphics quality", index++);
  const struct {
    const char* name;
    const char* value;
  } qualities[] = {{"Low", "low"}, {"Medium", "medium"}, {"High", "high"}};
  float x = 0;
  for (const auto& q : qualities) {
    const std::string value = q.value;
    KeyButton(quality, q.name, q.name, kTopLeft, {150, 56}, {x, 0}, panel, [panel, value] {
      GameSettings::SetGraphicsQuality(value);
      panel->Refresh();
    });
    x += 165;
  }

  KeyButton(box, "Close", closeKey, kBottom, {240, 64}, {0, 24}, panel, [panel] { panel->Close(); });
  return panel;
}

void BuildSettingsScene(engine::Scene&) {
  MakeCamera(Color(0.12f, 0.13f, 0.10f, 1));
  GameObject* canvas = MakeCanvas("Canvas", style::kBackdrop);
  // Upright windows: a little wider than the panel, so that it reads larger.
  canvas->GetComponent<CanvasFit>()->portraitReference = {1000, 1780};
  BGM::Create();
  GameObject* scripts = GameObject::Create("SettingsScripts");
  // The language table, for the labels.
  scripts->AddComponent<setup::LanguageLoader>();
  SettingsPanel* panel = BuildSettingsPanel(*canvas, "Back");
  panel->onClose = [] { engine::SceneManager::LoadScene("Home"); };
  scripts->AddComponent<EscapeCloses>()->panel = panel;
}

}  // namespace content
