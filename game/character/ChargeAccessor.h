#pragma once
// Which buffered move keeps an aura charge going, and the charge-to-dizzy sources built on it.
#include <memory>

#include "game/character/DataAssetBase.h"
#include "game/character/MoveValue.h"

namespace Core::Character {

class ChargeAccessor : public DataAssetBase {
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
    auto* b = dynamic_cast<const MoveBoolValue*>(move);
    return b && b->moveType() == moveValue.moveType();
  }
  MoveValuePtr MoveValue() const override { return std::make_shared<MoveBoolValue>(moveValue); }
  bool BlocksRunning() const override { return blocksRunning; }
};

class StunSource : public DataAssetBase {
 public:
  std::shared_ptr<ChargeAccessor> charge;
  float chargeTimeUntilBecomesDizzy = 3;
  float dizzyTimePeriod = 2;

  const ChargeAccessor* Charge() const { return charge.get(); }
  float TimeUntilDizzy() const { return chargeTimeUntilBecomesDizzy; }
  float DizzyPeriod() const { return dizzyTimePeriod; }
  bool IsDizzy(float chargedTime) const { return chargeTimeUntilBecomesDizzy < chargedTime; }
};

}  // namespace Core::Character
