#include "match/replays_screen.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "match/value_chart.h"
#include "progress/lang.h"

std::string& ReplaysScreen::FolderOverride() {
  static std::string folder;
  return folder;
}

std::string ReplaysScreen::Folder() { return FolderOverride().empty() ? DefaultReplayFolder() : FolderOverride(); }

void ReplaysScreen::Start() { Refresh(); }

const ReplayEntry* ReplaysScreen::Entry(int row) const {
  const size_t i = static_cast<size_t>(_pageIndex) * ROWS + static_cast<size_t>(row);
  return row >= 0 && i < _entries.size() ? &_entries[i] : nullptr;
}

void ReplaysScreen::SetStatus(const std::string& text) {
  if (engine::Text* status = _status.Get()) status->text = text;
}

void ReplaysScreen::Refresh() {
  _entries = ListReplays(Folder(), gameVersion);
  for (const ReplayEntry& e : _entries) {
    if (!e.record) engine::Debug::Log("replays: unreadable " + e.reason);
  }
  const int pages = std::max(1, static_cast<int>((_entries.size() + ROWS - 1) / ROWS));
  _pageIndex = std::clamp(_pageIndex, 0, pages - 1);
  _confirmRow = -1;
  for (int r = 0; r < static_cast<int>(_rows.size()); ++r) {
    const Row& row = _rows[static_cast<size_t>(r)];
    const ReplayEntry* entry = Entry(r);
    if (engine::GameObject* root = row.root.Get()) root->SetActive(entry != nullptr);
    if (!entry) continue;
    if (engine::Text* text = row.text.Get()) {
      text->text = entry->record ? ReplaySummary(*entry->record)
                                 : Lang::Text("unreadable") + ": " + ReplayReasonText(*entry);
      text->color = entry->record ? rowColor : unreadableColor;
    }
    if (engine::GameObject* play = row.play.Get()) play->SetActive(entry->record != nullptr);
    if (engine::GameObject* chart = row.chart.Get()) chart->SetActive(entry->record != nullptr);
    if (engine::Text* label = row.deleteLabel.Get()) label->text = Lang::Text("Delete");
  }
  if (engine::Text* page = _page.Get()) {
    page->text = Lang::Format("Page {0} of {1}", {std::to_string(_pageIndex + 1), std::to_string(pages)});
  }
  if (engine::GameObject* empty = _empty.Get() ? &_empty.Get()->gameObject() : nullptr) {
    empty->SetActive(_entries.empty());
  }
}

void ReplaysScreen::Play(int row) {
  const ReplayEntry* entry = Entry(row);
  if (!entry || !entry->record) return;
  engine::Debug::Log("replays: playing " + entry->path);
  if (onPlay) onPlay(entry->record);
}

void ReplaysScreen::ShowChart(int row) {
  const ReplayEntry* entry = Entry(row);
  ValueChart* chart = _chart.Get();
  if (!entry || !entry->record || !chart) return;
  ReplayCheck check;
  const std::vector<ValueSample> series = ReplaySeries(*entry->record, check);
  const bool level = entry->record->mode == GAME_MODE::LEVEL;
  chart->gameObject().SetActive(true);
  chart->Show(series, Lang::Text(level ? "Your army" : "The lower army"),
              Lang::Text(level ? "The opponent" : "The upper army"));
  SetStatus(check.inSync ? Lang::Text("still the same battle")
                         : Lang::Format("out of sync at frame {0}: this version fights it differently",
                                        {std::to_string(check.outOfSyncFrame)}));
}

void ReplaysScreen::Delete(int row) {
  const ReplayEntry* entry = Entry(row);
  if (!entry) return;
  if (_confirmRow != row) {
    if (_confirmRow >= 0 && _confirmRow < static_cast<int>(_rows.size())) {
      if (engine::Text* label = _rows[static_cast<size_t>(_confirmRow)].deleteLabel.Get()) label->text = Lang::Text("Delete");
    }
    _confirmRow = row;
    if (engine::Text* label = _rows[static_cast<size_t>(row)].deleteLabel.Get()) label->text = Lang::Text("Sure?");
    SetStatus(Lang::Format("Press again to delete {0}", {entry->name}));
    return;
  }
  const std::string name = entry->name;
  std::string error;
  if (DeleteReplay(entry->path, error)) {
    engine::Debug::Log("replays: deleted " + entry->path);
    SetStatus(Lang::Format("Deleted {0}", {name}));
  } else {
    SetStatus(Lang::Format("Not deleted: {0}", {error}));
  }
  if (ValueChart* chart = _chart.Get()) chart->gameObject().SetActive(false);
  Refresh();
}

void ReplaysScreen::NextPage() {
  ++_pageIndex;
  Refresh();
}

void ReplaysScreen::PreviousPage() {
  if (_pageIndex > 0) --_pageIndex;
  Refresh();
}
