/*
 * Builds the impact rotation anew at each call through engine::Euler.
 */
#include "view/view_constant.h"

#include "engine/math.h"

glm::quat VIEW_CONSTANT::DEBRIS_ROTATION() { return engine::Euler(-90.0f, 0.0f, 0.0f); }
