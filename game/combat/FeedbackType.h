/*
 * Pairs a feedback kind with a strength so that attack modules can keep lists of such pairs as
 * serialized data. Each enum carries a name table that repeats its explicit numbers, and the pair
 * visits its two members under fixed field names.
 */
#pragma once
// The kinds of impact feedback an attack asks for, and how strong.
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

enum class FeedbackType {
  DisableTheRest = 0,
  Vibrations = 1,
  Shake = 2,
  Slowdown = 3,
  SuperOnStart = 4,
  SuperOnHit = 5,
  SuperZeziz_A_30 = 6,
  SuperZeziz_A_31 = 7,
  SuperVuzeDad_A_30 = 8,
  SuperVuzeDad_A_31 = 9,
  SuperVava_A_30 = 10,
  SuperVava_A_31 = 11,
  SuperZeziz_A_31_OnHit = 12,
  SuperVedade_A_30 = 13,
  SuperVedade_A_31 = 14,
};
// Each entry repeats the name and number of its enumerator, so a kind added above needs its own
// entry here with the same number.
ENGINE_ENUM_NAMES(FeedbackType, {"DisableTheRest", 0}, {"Vibrations", 1}, {"Shake", 2}, {"Slowdown", 3},
                  {"SuperOnStart", 4}, {"SuperOnHit", 5}, {"SuperZeziz_A_30", 6}, {"SuperZeziz_A_31", 7},
                  {"SuperVuzeDad_A_30", 8}, {"SuperVuzeDad_A_31", 9}, {"SuperVava_A_30", 10},
                  {"SuperVava_A_31", 11}, {"SuperZeziz_A_31_OnHit", 12}, {"SuperVedade_A_30", 13},
                  {"SuperVedade_A_31", 14})

enum class FeedbackTypeVariant { Disable = 0, Default = 1, Low = 2, Medium = 3, High = 4 };
ENGINE_ENUM_NAMES(FeedbackTypeVariant, {"Disable", 0}, {"Default", 1}, {"Low", 2}, {"Medium", 3}, {"High", 4})

namespace Attacks {

// A default-built pair holds DisableTheRest and Disable, both of them zero.
struct FeedbackTypeObj {
  FeedbackType feedbackType = FeedbackType::DisableTheRest;
  FeedbackTypeVariant feedbackTypeVariant = FeedbackTypeVariant::Disable;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("feedbackType", feedbackType);
    v.Field("feedbackTypeVariant", feedbackTypeVariant);
  }
};

}  // namespace Attacks
}  // namespace Core
