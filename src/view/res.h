#pragma once
// The resource catalogue: every unit template, effect, ragdoll and crater
// template and every card and flag sprite, loaded once per run.
//
// A resource missing at its path leaves an empty entry and is reported only
// when someone asks for it by name. Templates live in the engine's template
// store, which outlives every scene but not the engine, while the catalogue is
// process state. Entries are therefore held weakly: a template of an engine
// that is gone reads as empty, and the next Load fills the catalogue again
// from the current engine (a process that runs engines one after another, as
// the tests do, gets each engine's own templates).

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "game/enums.h"

class Res {
 public:
  static std::array<engine::WeakRef<engine::GameObject>, game::UID_COUNT> _unitTemplates;
  static std::unordered_map<std::string, engine::WeakRef<engine::GameObject>> _etcTemplates;
  static std::array<std::shared_ptr<const engine::Sprite>, game::UID_COUNT> _unitSprites;
  static std::unordered_map<std::string, std::shared_ptr<const engine::Sprite>> _etcSprites;
  static bool _loaded;

  // Loads everything on the first call; later calls do nothing unless a
  // loaded template was destroyed since (its engine was shut down).
  static void Load();

  // The template of a unit kind, null when it was not loaded. A value of
  // UID_COUNT or more throws std::out_of_range.
  static engine::GameObject* GetTemplate(game::UID uid);
  // An effect, ragdoll or crater template by its Str name; null, with the
  // error ">>>>> error _etcPrefabs.TryGetValue <name>", when it is not there.
  static engine::GameObject* GetTemplate(const std::string& name);
  static std::shared_ptr<const engine::Sprite> GetSprite(game::UID uid);
  // A flag sprite by name; null, with ">>>>> error _etcSprites.TryGetValue
  // <name>", when it is not there.
  static std::shared_ptr<const engine::Sprite> GetSprite(const std::string& name);

  // "Prefabs/" + the kind's name.
  static void LoadTemplate(game::UID uid);
  // "Prefabs/" + name, kept under name.
  static void LoadTemplate(const std::string& name);
  // "Prefabs/Effects/" + name, kept under name.
  static void LoadEffectTemplate(const std::string& name);
  // "Textures/Units/" + the kind's name.
  static void LoadSprite(game::UID uid);
  // "Textures/" + dir + name, kept under name.
  static void LoadSprite(const std::string& name, const std::string& dir);
};
