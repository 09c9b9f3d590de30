/*
 * Passes the three match calls straight to the static SoundManager.
 */
#include "sound/sound_service.h"

#include "sound/sound_manager.h"

void SoundService::Init() { SoundManager::Init(); }
void SoundService::Update() { SoundManager::Update(); }
void SoundService::Finish() { SoundManager::Finish(); }
