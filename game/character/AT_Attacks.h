/*
 * Lets code refer to attacks by checked identifiers, so that a misspelt attack name stops the
 * build instead of becoming a string that matches nothing.
 */
#pragma once
// A fixed vocabulary of attack names for the assets; each constant equals its own name.

namespace Ombrak {

// Has no state and needs no instance. The members are bare character pointers, so compare them by
// content, for instance through std::string_view: == between two of them compares addresses. The
// text repeats the identifier exactly, case included, so rename the two together.
struct AT_Attacks {
  static constexpr const char* AAA = "AAA";
  static constexpr const char* AAAA = "AAAA";
  static constexpr const char* A5 = "A5";
  static constexpr const char* C = "C";
  static constexpr const char* Super = "Super";
  static constexpr const char* Super2 = "Super2";
  static constexpr const char* CC = "CC";
  static constexpr const char* DownDownA = "DownDownA";
  static constexpr const char* ChargeA = "ChargeA";
  static constexpr const char* ChargeA2 = "ChargeA2";
  static constexpr const char* ChargeJumpA = "ChargeJumpA";
  static constexpr const char* ChargeGrabA = "ChargeGrabA";
  static constexpr const char* ChargeDownA = "ChargeDownA";
  static constexpr const char* DualGrappleA = "DualGrappleA";
  static constexpr const char* GrappleDownA = "GrappleDownA";
  static constexpr const char* GrappleLeftA = "GrappleLeftA";
  static constexpr const char* GrappleSlideAttack = "GrappleSlideAttack";
  static constexpr const char* AllyCombo = "AllyCombo";
  static constexpr const char* RideBed = "RideBed";
  static constexpr const char* BagIdle = "BagIdle";
  static constexpr const char* BagRoll = "BagRoll";
  static constexpr const char* BagLeave = "BagLeave";
  static constexpr const char* JumpA = "JumpA";
  static constexpr const char* JumpDownA = "JumpDownA";
  static constexpr const char* JumpForwardA = "JumpForwardA";
};

}  // namespace Ombrak
