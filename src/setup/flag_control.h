#pragma once
// The nation selector: a flag that the arrows on either side step through,
// in NATION order from USA (index 0 USA, 1 GER), wrapping at both ends. Each
// step shows the new flag and the nation's name and raises _onValueChanged
// with the new index.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

using FlagOnClickEvent = engine::Event<int>;

class FlagControl : public engine::ComponentOf<FlagControl> {
 public:
  // Set in the scene: one flag per nation and the names shown under them.
  std::vector<std::shared_ptr<const engine::Sprite>> _flags;
  // Flag sprites of the catalogue (Res) that fill _flags before the first
  // frame, when the scene could not set them (the catalogue loads with the
  // scene's start-up); a name the catalogue lacks leaves a plain flag.
  std::vector<std::string> _flagNames;
  std::vector<std::string> _names;
  engine::WeakRef<engine::Text> _label;
  int _cur = 0;
  engine::WeakRef<engine::Image> _image;
  FlagOnClickEvent _onValueChanged;

  int Selected() const { return _cur; }
  void OnClicked(bool left);

 protected:
  void Start() override;
  void OnCloned(const engine::CloneMap& map) override { _onValueChanged.RemapTargets(map); }

 private:
  void Show();
};
