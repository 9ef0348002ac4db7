// Combat classes created by their data names.
#include "engine/core/ClassRegistry.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackCountLimiter.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/MotionModules.h"
#include "game/combat/SetCollider.h"
#include "game/combat/Toss.h"

namespace Core {
// Ties a class to the string it is created by. The string is matched as text, so renaming the C++
// class leaves it alone, while changing it cuts off data that still carries the old one.
ENGINE_REGISTER_CLASS(AttackConfig, "Core.AttackConfig");
ENGINE_REGISTER_CLASS(AttackDealer, "Core.AttackDealer");
ENGINE_REGISTER_CLASS(AttackCountLimiter, "Core.AttackCountLimiter");
ENGINE_REGISTER_CLASS(Attacks::CoreModule, "Core.Attacks.CoreModule");
// The string need not mirror the C++ scope: this one, and Toss and EnableExternalForce below, go
// without the Core prefix, so a data name can't be worked out from the namespace.
ENGINE_REGISTER_CLASS(Throwback, "Throwback");
ENGINE_REGISTER_CLASS(Attacks::Dash, "Core.Attacks.Dash");
ENGINE_REGISTER_CLASS(Attacks::DelayDash, "Core.Attacks.DelayDash");
ENGINE_REGISTER_CLASS(Attacks::DampedDash, "Core.Attacks.DampedDash");
ENGINE_REGISTER_CLASS(Attacks::AdjustPos, "Core.Attacks.AdjustPos");
ENGINE_REGISTER_CLASS(Attacks::SetCollider, "Core.Attacks.SetCollider");
ENGINE_REGISTER_CLASS(Attacks::InGroundHitter, "Core.Attacks.InGroundHitter");
ENGINE_REGISTER_CLASS(Attacks::Toss, "Toss");
ENGINE_REGISTER_CLASS(EnableExternalForce, "EnableExternalForce");
ENGINE_REGISTER_CLASS(Attacks::ForceEnemyRotation, "Core.Attacks.ForceEnemyRotation");
ENGINE_REGISTER_CLASS(Attacks::TurnOnHit, "Core.Attacks.TurnOnHit");
ENGINE_REGISTER_CLASS(Attacks::StopAfterBounce, "Core.Attacks.StopAfterBounce");
}  // namespace Core
