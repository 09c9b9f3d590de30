/*
 * Runs a message line that hides itself and opens and closes the help panel. Set writes the text
 * and activates the object, OnEnable notes the time, and Update deactivates the object once more
 * than _lifeTime has passed.
 */
#include "setup/popup_message.h"

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"

namespace {

// A text on the object itself wins over one on its "Text" child. With neither, Set writes nothing
// and text() is empty.
engine::Text* LineText(const engine::GameObject& object) {
  if (auto* text = object.GetComponent<engine::Text>()) return text;
  if (engine::Transform* child = object.transform().Find("Text")) return child->gameObject().GetComponent<engine::Text>();
  return nullptr;
}

}  // namespace

void PopupMessage::Set(const std::string& txt) {
  if (engine::Text* line = LineText(gameObject())) line->text = txt;
  gameObject().SetActive(true);
}

std::string PopupMessage::text() const {
  const engine::Text* line = LineText(gameObject());
  return line != nullptr ? line->text : std::string();
}

void PopupMessage::OnEnable() { _startTime = engine::Time::time(); }

void PopupMessage::Update() {
  if (engine::Time::time() - _startTime > _lifeTime) gameObject().SetActive(false);
}

void HelpCanvas::Exit() { gameObject().SetActive(false); }

void HelpButton::OnClick() {
  AndroidTool::single()->Ad2Func();
  if (engine::GameObject* panel = _helpCanvas.Get()) panel->SetActive(true);
}
