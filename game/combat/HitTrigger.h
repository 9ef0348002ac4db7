#pragma once
// One hit reaction: a kind in hundreds plus a variant 0-19. The victim's animator turns the
// integer into the parameter that picks its hit animation.
#include <array>

#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct HitTrigger {
  enum class HitSelect {
    DefaultHit = 0,
    FallHit = 100,
    InGroundHit = 200,
    SlideHit = 300,
    FreezeHit = 400,
    BurnHit = 500,
    GrabThrowHit = 600,
    LyingDownHit = 700,
  };
  ENGINE_ENUM_NAMES_FRIEND(HitSelect, {"DefaultHit", 0}, {"FallHit", 100}, {"InGroundHit", 200}, {"SlideHit", 300},
                           {"FreezeHit", 400}, {"BurnHit", 500}, {"GrabThrowHit", 600}, {"LyingDownHit", 700})

  enum class HitVariant {
    Variant1 = 0, Variant2, Variant3, Variant4, Variant5, Variant6, Variant7, Variant8, Variant9, Variant10,
    Variant11, Variant12, Variant13, Variant14, Variant15, Variant16, Variant17, Variant18, Variant19, Variant20,
  };
  ENGINE_ENUM_NAMES_FRIEND(HitVariant, {"Variant1", 0}, {"Variant2", 1}, {"Variant3", 2}, {"Variant4", 3},
                           {"Variant5", 4}, {"Variant6", 5}, {"Variant7", 6}, {"Variant8", 7}, {"Variant9", 8},
                           {"Variant10", 9}, {"Variant11", 10}, {"Variant12", 11}, {"Variant13", 12},
                           {"Variant14", 13}, {"Variant15", 14}, {"Variant16", 15}, {"Variant17", 16},
                           {"Variant18", 17}, {"Variant19", 18}, {"Variant20", 19})

  HitSelect hitSelect = HitSelect::DefaultHit;
  HitVariant variant = HitVariant::Variant1;

  /// hitSelect + variant.
  int Trigger() const { return static_cast<int>(hitSelect) + static_cast<int>(variant); }
  /// True when both values lie in the same hundred block (integer division).
  static bool IsHitSelect(int value, HitSelect expectedHitSelect) {
    return value / 100 == static_cast<int>(expectedHitSelect) / 100;
  }

  static constexpr std::array<int, 8> HitSelectValues{0, 100, 200, 300, 400, 500, 600, 700};

  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("hitSelect", hitSelect);
    v.Field("variant", variant);
  }
};

/// What a knocked-back unit does at an arena border.
enum class BoundsInteraction { hitByBounds = 0, stop = 1, keepSpeed = 2, none = 3, dazeEffect = 4 };
ENGINE_ENUM_NAMES(BoundsInteraction, {"hitByBounds", 0}, {"stop", 1}, {"keepSpeed", 2}, {"none", 3},
                  {"dazeEffect", 4})

}  // namespace Core
