/*
 * Supplies the one shared null view, built on first use.
 */
#include "game/unit_view.h"

namespace game {

NullUnitView& NullUnitView::Instance() {
  static NullUnitView view;
  return view;
}

}  // namespace game
