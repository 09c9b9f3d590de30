#include "setup/flag_control.h"

#include "engine/game_object.h"
#include "engine/ui.h"
#include "setup/ui_text.h"
#include "view/res.h"

void FlagControl::Start() {
  _cur = 0;
  _image = GetComponent<engine::Image>();
  if (_flags.empty()) {
    for (const std::string& name : _flagNames) {
      const bool known = Res::_etcSprites.count(name) > 0 && Res::_etcSprites.at(name) != nullptr;
      // Null is stored for an unknown name so that later flags keep the index of their nation.
      _flags.push_back(known ? Res::GetSprite(name) : nullptr);
    }
  }
  Show();
}

void FlagControl::OnClicked(bool left) {
  // The longer list sets the count; with two entries, left from 0 goes to 1.
  const int count = static_cast<int>(std::max(_flags.size(), _names.size()));
  if (count == 0) return;
  if (left) {
    _cur = _cur == 0 ? count - 1 : _cur - 1;
  } else {
    _cur = _cur + 1 >= count ? 0 : _cur + 1;
  }
  Show();
  _onValueChanged.Invoke(_cur);
}

void FlagControl::Show() {
  const auto index = static_cast<size_t>(_cur);
  if (engine::Image* image = _image.Get(); image != nullptr && index < _flags.size() && _flags[index]) {
    image->sprite = _flags[index];
    image->preserveAspect = true;
    image->color = engine::Color::White();
  }
  if (engine::Text* label = _label.Get(); label != nullptr && index < _names.size()) label->text = setup::Tr(_names[index]);
}
