/*
 * Copies the balance string to the text once; later gem changes are not followed here.
 */
#include "progress/init.h"

#include "engine/ui.h"
#include "progress/game_data.h"

void Init::Start() {
  if (engine::Text* text = AmountGem.Get()) text->text = GameData::GetGemStr();
}
