/*
 * Forwards each button to one host call on the AndroidTool bridge, which is created if none exists
 * yet.
 */
#include "messaging/ad_start.h"

#include "engine/game_object.h"
#include "messaging/android_tool.h"

void ADStart::QuitBtn() { AndroidTool::single()->QuitGame(); }

void ADStart::KeFuBtn() { AndroidTool::single()->KeFu(); }

void ADStart::MoreBtn() { AndroidTool::single()->MoreGame(); }

void ADStart::YinSiBtn() { AndroidTool::single()->Hide(); }
