#pragma once
// The soldier figure's joints in one fixed order, each with its bone's path
// below the figure's root: the models build and pose the bones at these
// paths, and the ragdoll finds them there to drive them.

#include <array>

namespace figure {

enum Joint { kPelvis, kSpine, kHead, kLUpper, kLFore, kRUpper, kRFore, kLThigh, kLCalf, kRThigh, kRCalf, kJoints };

inline constexpr std::array<const char*, kJoints> kJointPaths = {
    "Bip001/Bip001 Pelvis",
    "Bip001/Bip001 Pelvis/Bip001 Spine",
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 Head",
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 L UpperArm",
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 L UpperArm/Bip001 L Forearm",
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 R UpperArm",
    "Bip001/Bip001 Pelvis/Bip001 Spine/Bip001 R UpperArm/Bip001 R Forearm",
    "Bip001/Bip001 Pelvis/Bip001 L Thigh",
    "Bip001/Bip001 Pelvis/Bip001 L Thigh/Bip001 L Calf",
    "Bip001/Bip001 Pelvis/Bip001 R Thigh",
    "Bip001/Bip001 Pelvis/Bip001 R Thigh/Bip001 R Calf",
};

}  // namespace figure
