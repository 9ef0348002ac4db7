/*
 * Decides whether a buffered move still counts as charging and when charging has gone on long
 * enough to stun. An accessor asset tests one move and supplies the move it wants; a stun source
 * holds such an accessor with two times and compares a charged time with the first.
 */
#pragma once
// Which buffered move keeps an aura charge going, and the charge-to-dizzy sources built on it.
#include <memory>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/MoveValue.h"

namespace Core::Character {

class ChargeAccessor : public Engine::DataAsset {
 public:
  virtual bool IsValid(const IMoveValue* move) const = 0;
  virtual MoveValuePtr MoveValue() const = 0;
  virtual bool BlocksRunning() const = 0;
};

class ChargeBoolAccessor : public ChargeAccessor {
 public:
  MoveBoolValue moveValue{MoveType::A, true};
  bool blocksRunning = false;

  /// Only a button move of the same type counts; pressed or released does not matter.
  bool IsValid(const IMoveValue* move) const override {
    // The cast gives null for a null move and for one that is not a button move, so the test below
    // refuses both.
    auto* b = dynamic_cast<const MoveBoolValue*>(move);
    return b && b->moveType() == moveValue.moveType();
  }
  // Makes a new copy on each call, so changing the result leaves the asset's own move as it was
  // loaded.
  MoveValuePtr MoveValue() const override { return std::make_shared<MoveBoolValue>(moveValue); }
  bool BlocksRunning() const override { return blocksRunning; }
  void VisitFields(Engine::FieldVisitor& v) override {
    v.Field("moveValue", moveValue);
    v.Field("blocksRunning", blocksRunning);
  }
};

class StunSource : public Engine::DataAsset {
 public:
  std::shared_ptr<ChargeAccessor> charge;
  float chargeTimeUntilBecomesDizzy = 3;
  float dizzyTimePeriod = 2;

  // Null until a charge asset is set.
  const ChargeAccessor* Charge() const { return charge.get(); }
  float TimeUntilDizzy() const { return chargeTimeUntilBecomesDizzy; }
  float DizzyPeriod() const { return dizzyTimePeriod; }
  // Strictly longer: with the default of 3, a charge of exactly 3 is not dizzy yet.
  bool IsDizzy(float chargedTime) const { return chargeTimeUntilBecomesDizzy < chargedTime; }
  void VisitFields(Engine::FieldVisitor& v) override {
    v.Field("charge", charge);
    v.Field("chargeTimeUntilBecomesDizzy", chargeTimeUntilBecomesDizzy);
    v.Field("dizzyTimePeriod", dizzyTimePeriod);
  }
};

}  // namespace Core::Character
