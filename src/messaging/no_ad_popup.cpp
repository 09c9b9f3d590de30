/*
 * Hides the popup by deactivating its object, which stays alive and can be shown again.
 */
#include "messaging/no_ad_popup.h"

#include "engine/game_object.h"

void NoAdPopup::Close() { gameObject().SetActive(false); }
