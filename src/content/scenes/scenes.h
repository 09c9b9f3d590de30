#pragma once
// The game's scenes, registered by name with the engine's scene manager:
// "Home" (the first scene), "Lobby", "Custom", "Stat", "Game", the stage
// editor, "Editor", the player's options, "Settings", and the saved battles, "Replays". Registering them also registers the templates the
// scenes show (RegisterTemplates).

namespace engine {
class Scene;
}

namespace content {

inline constexpr const char* kFirstScene = "Home";

void RegisterScenes();

void BuildHomeScene(engine::Scene& scene);
void BuildLobbyScene(engine::Scene& scene);
void BuildCustomScene(engine::Scene& scene);
void BuildStatScene(engine::Scene& scene);
void BuildEditorScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);
void BuildSettingsScene(engine::Scene& scene);
// The saved battles: play, chart or delete one.
void BuildReplaysScene(engine::Scene& scene);

}  // namespace content
