/*
 * Keeps one optional draft for the whole process, empty at first.
 */
#include "setup/editor_draft.h"

std::optional<EditorDraft>& EditorDraft::Pending() {
  static std::optional<EditorDraft> pending;
  return pending;
}
