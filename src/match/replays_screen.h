#pragma once
// The Replays screen: the saved battles of the replays folder, newest first,
// ROWS to a page, each with its level, armies, result and length; Play
// fights it again in the battle scene (its speed control and camera), Chart
// draws its standing army values over time and says whether it still keeps
// to its record, Delete removes the file after a second press. A file that
// is damaged or from another version is listed as unreadable with the
// reason and offers Delete only.
//
// Rows are set in the scene (ROWS of them, "Rows/RowN" with "Text", "Play",
// "Chart" and "Delete"); onPlay starts the replay (the scene builder knows
// how the battle scene is launched).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "match/replay_library.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class ValueChart;

class ReplaysScreen : public engine::ComponentOf<ReplaysScreen> {
 public:
  static constexpr int ROWS = 6;

  struct Row {
    engine::WeakRef<engine::GameObject> root;
    engine::WeakRef<engine::Text> text;
    engine::WeakRef<engine::GameObject> play;
    engine::WeakRef<engine::GameObject> chart;
    engine::WeakRef<engine::Text> deleteLabel;
  };
  std::vector<Row> _rows;
  engine::WeakRef<engine::Text> _status;
  engine::WeakRef<engine::Text> _page;
  engine::WeakRef<engine::Text> _empty;
  engine::WeakRef<ValueChart> _chart;
  std::function<void(std::shared_ptr<const BattleRecord>)> onPlay;
  std::string gameVersion;
  // A battle's line, and an unreadable file's (the builder gives the style's).
  engine::Color rowColor{0.95f, 0.95f, 0.9f, 1};
  engine::Color unreadableColor{1.0f, 0.6f, 0.5f, 1};

  // The folder listed; empty: DefaultReplayFolder(). Tests point it
  // elsewhere.
  static std::string& FolderOverride();
  static std::string Folder();

  void Refresh();
  void Play(int row);
  void ShowChart(int row);
  // First press: asks; second press on the same row: deletes.
  void Delete(int row);
  void NextPage();
  void PreviousPage();

  const std::vector<ReplayEntry>& entries() const { return _entries; }
  int page() const { return _pageIndex; }

 protected:
  void Start() override;

 private:
  const ReplayEntry* Entry(int row) const;
  void SetStatus(const std::string& text);

  std::vector<ReplayEntry> _entries;
  int _pageIndex = 0;
  int _confirmRow = -1;
};
