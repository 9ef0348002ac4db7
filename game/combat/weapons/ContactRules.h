#pragma once
// What a flying weapon or shot meets. A character is many volumes (its capsule, its slide and
// grab ranges, its body); a hit lands on its body, so only the body counts as meeting it.
namespace Engine {
class Collider;
}

namespace Core::Weapons {

/// `other` belongs to a character but is not its body hitbox: a flight passes it by.
bool IsUnitsOuterVolume(const Engine::Collider& other);

}  // namespace Core::Weapons
