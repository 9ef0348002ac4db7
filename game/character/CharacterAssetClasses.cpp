// Serialised fields of the character data assets and their registration by data name.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/CharacterTypeSO.h"

namespace Core::Character {

// The strings are the names by which serialised data finds these classes, so a class renamed in
// C++ must keep its string.
ENGINE_REGISTER_CLASS(CharacterSO, "Core.Character.CharacterSO");
ENGINE_REGISTER_CLASS(CharacterSelectSO, "Core.Character.CharacterSelectSO");
ENGINE_REGISTER_CLASS(CharacterList, "Core.Character.CharacterList");
ENGINE_REGISTER_CLASS(PlayerCharacterPlaystyleSO, "Core.Character.PlayerCharacterPlaystyleSO");
ENGINE_REGISTER_CLASS(EnemyCharacterPlaystyleSO, "Core.Character.EnemyCharacterPlaystyleSO");
ENGINE_REGISTER_CLASS(BossCharacterPlaystyleSO, "Core.Character.BossCharacterPlaystyleSO");
ENGINE_REGISTER_CLASS(StunSource, "Core.Character.StunSource");
ENGINE_REGISTER_CLASS(ChargeBoolAccessor, "Core.Character.ChargeBoolAccessor");
ENGINE_REGISTER_CLASS(Ombrak::CharacterTypeSO, "Ombrak.CharacterTypeSO");

// PredictedHp is not read from data: Validate sets it from hp. Validate has to run after the
// fields are read, or it would judge the values they had before.
void BaseCharacterStats::VisitFields(Engine::FieldVisitor& v) {
  v.Field("hp", hp);
  v.Field("speed", speed);
  v.Field("verticalSpeed", verticalSpeed);
  v.Field("sprintSpeed", sprintSpeed);
  v.Field("jumpDistance", jumpDistance);
  v.Field("jumpDuration", jumpDuration);
  v.Field("jumpForwardDistance", jumpForwardDistance);
  v.Field("jumpForwardDuration", jumpForwardDuration);
  v.Field("grappleLimit", grappleLimit);
  v.Field("grappledByEnemyLimit", grappledByEnemyLimit);
  v.Field("grappleDefaultTime", grappleDefaultTime);
  v.Field("grappleFallBackLimit", grappleFallBackLimit);
  v.Field("useInputToRelease", useInputToRelease);
  v.Field("inputCountToRelease", inputCountToRelease);
  v.Field("isImmortal", isImmortal);
  v.Field("inGroundYHitBoxOffset", inGroundYHitBoxOffset);
  v.Field("inGroundTime", inGroundTime);
  v.Field("NoPoints", NoPoints);
  v.Field("throwbackFromAirHit", throwbackFromAirHit);
}

// Repairs bad values in place and logs them, so loading goes on with usable numbers; owner just
// labels the log lines.
void BaseCharacterStats::Validate(const std::string& owner) {
  if (!(hp > 0)) {
    Engine::Log::Error("{}: stats hp must be above 0 (is {}); using 100", owner, hp);
    hp = 100;
  }
  // The loop goes over pointers so that the 0 lands in the field itself. Each speed is judged
  // alone: with speed -2 and sprintSpeed 6, speed becomes 0 and sprintSpeed stays. A speed of
  // exactly 0 passes without a message.
  for (float* s : {&speed, &verticalSpeed, &sprintSpeed})
    if (*s < 0) {
      Engine::Log::Error("{}: stats speeds must not be negative; using 0", owner);
      *s = 0;
    }
  // Comes after the repair of hp, so an hp of 0 gives 100 in both.
  PredictedHp = hp;
}

void EnemyCharacterStats::VisitFields(Engine::FieldVisitor& v) {
  // Without this call an enemy would not get hp, the speeds and the other shared stats from its
  // data.
  BaseCharacterStats::VisitFields(v);
  v.Field("aggression", aggression);
  v.Field("killScore", killScore);
  v.Field("hitScore", hitScore);
  v.Field("bonusLvlScore", bonusLvlScore);
  v.Field("mutatorSpeed", mutatorSpeed);
  v.Field("mutatorSprintSpeed", mutatorSprintSpeed);
}

void EnemyCharacterStats::Validate(const std::string& owner) {
  // The base repairs have to be called explicitly; they also set PredictedHp.
  BaseCharacterStats::Validate(owner);
  // Both ends of the range are allowed. A value of 1.3 is logged as read and then becomes 1; -0.2
  // becomes 0.
  if (aggression < 0 || aggression > 1) {
    Engine::Log::Error("{}: aggression must lie in 0 to 1 (is {}); clamped", owner, aggression);
    aggression = std::clamp(aggression, 0.f, 1.f);
  }
}

void BaseCharacterPlaystyleSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("CharacterType", CharacterType);
  v.Field("CharacterName", CharacterName);
  v.Field("SetCharacter", SetCharacter);
  v.Field("stunSources", stunSources);
  v.Field("blinking", blinking);
  v.Field("attackHeights", attackHeights);
  v.Field("invertedXAxis", invertedXAxis);
  v.Field("inGroundOffset", inGroundOffset);
  v.Field("uniqueGroundOffsetRightSide", uniqueGroundOffsetRightSide);
  v.Field("inGroundOffsetRight", inGroundOffsetRight);
  v.Field("audioConfiguration", audioConfiguration);
}

void BaseCharacterPlaystyleSO::OnLoaded() {
  // The stats are repaired before OnValidate runs, so that hook sees the corrected hp, speeds and
  // PredictedHp. The asset's name leads the log lines.
  Stats().Validate(name());
  OnValidate();
}

// The SpawnMinions state calls Spawn on this data when it is entered, with the spawner it finds
// for the boss.
void BossCharacterPlaystyleSO::MinionSpawn::VisitFields(Engine::FieldVisitor& v) {
  v.Field("minion", minion);
  v.Field("spawnVariant", spawnVariant);
  v.Field("spawnPositions", spawnPositions);
}

void CharacterSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("reference", reference);
  v.Field("UsedAnimator", UsedAnimator);
  v.Field("DependencyAnimator", DependencyAnimator);
  v.Field("itemPrefab", itemPrefab);
  v.Field("playstyle", playstyle);
  v.Field("portrait", portrait);
  v.Field("dialoguePortrait", dialoguePortrait);
  v.Field("colorVariants", colorVariants);
  v.Field("delayedJump", delayedJump);
  v.Field("character", character);
  v.Field("firstFrame", firstFrame);
  v.Field("spriteOffset", spriteOffset);
}

// Both checks only log: the asset stays loaded and nothing is filled in, so code that uses it can
// still meet a null playstyle. They are independent, so one asset can report both.
void CharacterSO::OnLoaded() {
  if (!playstyle) Engine::Log::Error("Character \"{}\" has no playstyle", name());
  // The class is given by name as text, which the compiler cannot check against the real classes,
  // so it is tested here once the fields are read.
  if (!Engine::ClassRegistry::IsA<CharacterBehaviour>(character))
    Engine::Log::Error("Character \"{}\": \"{}\" is not a character behaviour class", name(), character);
}

void CharacterSelectSO::VisitFields(Engine::FieldVisitor& v) {
  v.Field("character", character);
  v.Field("unlockableModule", unlockableModule);
  v.Field("characterName", characterName);
  v.Field("menuPortrait", menuPortrait);
  v.Field("menuBackground", menuBackground);
  v.Field("menuBackgroundOffset", menuBackgroundOffset);
  v.Field("gameplayPortrait", gameplayPortrait);
  v.Field("atlasToLoad", atlasToLoad);
  v.Field("atlasName", atlasName);
  v.Field("animator", animator);
  v.Field("defaultColors", defaultColors);
  v.Field("characterReadyVoiceOver", characterReadyVoiceOver);
  v.Field("yPosition", yPosition);
  v.Field("characterSelectionScale", characterSelectionScale);
  v.Field("moveCount", moveCount);
}

void CharacterSelectSO::OnLoaded() {
  // This is only logged and the list stays empty, unlike moveCount below, which gets a replacement
  // value.
  if (character.empty()) Engine::Log::Error("Character selection \"{}\" has no variants", name());
  // Both 0 and -5 become 30, while 1 is kept.
  if (moveCount <= 0) {
    // The style bonus divides by it.
    Engine::Log::Error("Character selection \"{}\": moveCount must be above 0; using 30", name());
    moveCount = 30;
  }
}

}  // namespace Core::Character
