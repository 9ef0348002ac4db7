#pragma once
// What the stage runner, the game manager, the player slots and the spawner ask of managers that
// belong to other subsystems or to later work on the stage loop: the game manager and its camera,
// the slot manager, the black screen and intros, the music, the in-game interface, dialogue,
// the game modifiers, the achievement checks, the light and the idle enemy spawner.
// Each provider registers its interface in its world's service registry while it exists; an
// empty slot means "no such manager", and the callers then do nothing.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/combat/IDeathFlow.h"
#include "game/fx/CustomAudioClip.h"
#include "game/progression/Achievement.h"
#include "game/stage/StageEnums.h"
#include "game/stage/StageSectionSO.h"
#include "game/story/StoryAssets.h"

namespace Engine {
class Component;
class DataAsset;
class PlayerInput;
}

namespace Core {

class CharacterSpawner;
class PlayerColorSO;
class PlayerSlot;

class DialogueSequenceSO;

namespace Character {
class BaseCharacterPlaystyleSO;
class CharacterSO;
class Unit;
}  // namespace Character

namespace Stages {
class StageSO;
}

/// A player's selection card as the slot manager hands it over for a spawn.
struct PlayerCard {
  PlayerSlot* Slot = nullptr;
  Engine::PlayerInput* Input = nullptr;
  bool IsReconnected = false;
  /// The slot's colour set, handed to the hero's marker.
  std::shared_ptr<PlayerColorSO> PlayerColor;
};

/// The per-stage game manager as the stage runner, the slots and the spawner call it.
class IGameManager {
 public:
  virtual ~IGameManager() = default;
  /// While set, no enemy group may start.
  virtual bool PreventChangingSection() const = 0;
  /// The last group of the current section is cleared and a next section exists; true when
  /// the next section was entered at once.
  virtual bool OnSectionCompleted() = 0;
  /// Starts the transition into the next section (at most one runs).
  virtual void DoActionBeforeBossSection(Stages::SectionMode overrideSectionMode) = 0;
  /// The section has just changed; the camera takes `cameraTransitTime` seconds.
  virtual void ChangeSection(float cameraTransitTime) = 0;
  /// The group with this stage-event key has just become current.
  virtual void ChangeGroup(Stages::StageEventKey eventType) = 0;
  /// A scripted source (a door, a set piece) starts the group waiting for it.
  virtual void IrregularGroupChange() = 0;
  /// Stage events by key: `action` runs when a group with that key has spawned, `canExecute`
  /// is asked before it spawns; a key already taken keeps its first pair.
  virtual void SubscribeEvent(Stages::StageEventKey eventType, std::function<void()> action,
                              std::function<bool()> canExecuteAction) = 0;
  /// The level ends: the next stage's data, whether it restarts, whether it was won.
  virtual void OnLevelCompleted(std::shared_ptr<Stages::StageSO> nextStage, bool restart, bool won) = 0;
  /// The four player slots.
  virtual const std::array<std::shared_ptr<PlayerSlot>, 4>& Slots() const = 0;
  /// A slot manager puts its record at its index, so the stage and the slots share one.
  virtual void SetSlot(int index, std::shared_ptr<PlayerSlot> slot) = 0;
  /// Spawns `characterSO` for the card's player at the player start and binds the card's slot;
  /// none when the spawner made no unit.
  virtual Character::Unit* SpawnSlotPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                           PlayerCard& card, bool isReconnected) = 0;
  /// The stage's character spawner; none before the stage is prepared.
  virtual CharacterSpawner* Spawner() const = 0;
  /// The stage-play list has set the stage going (the game manager's `InPlay`).
  virtual bool IsInPlay() const = 0;
  /// Seconds of this level: to its end once it ended (`outFinished`), else until now.
  virtual float LevelTime(bool& outFinished) const {
    outFinished = false;
    return 0;
  }
  /// Places a player's unit again at the player start, active, back in the player list.
  virtual void RespawnPlayer(Character::Unit* unit) { (void)unit; }
  /// An enemy has been registered.
  virtual void AfterEnemySpawn(Character::Unit& /*unit*/) {}
  /// A group spawned ahead of its section came out with none of its enemies left (they died
  /// while waiting): no death is coming to start the next group, so it is tried now.
  virtual void OnGroupCameOutEmpty() {}
  /// The finishing-blow slow-down's reaction to an enemy's last attack.
  virtual void TrySlowdown(const Character::BaseCharacterPlaystyleSO* /*attacker*/) {}
  /// Where the spawner's routines run.
  virtual Engine::Component* RoutineHost() = 0;
};

/// The stage camera as the game manager, the runner and the spawner drive and read it.
class ICameraManager {
 public:
  virtual ~ICameraManager() = default;
  /// The camera's x now.
  virtual float CameraX() const = 0;
  /// The x the camera would follow to without its limits.
  virtual float CalculateCameraPosXUnclamped() const { return CameraX(); }
  /// Lifts the camera's speed limit to its maximum, or puts the default back.
  virtual void SetMaxSpeedLimit(bool max) = 0;
  /// The visible x range at the players' depth.
  virtual float LeftVisibleX() const { return CameraX(); }
  virtual float RightVisibleX() const { return CameraX(); }
  /// The camera's limits (lowest x, highest x) and a move to new ones over `transitTime` s.
  virtual Engine::Vector2 Bounds() const = 0;
  virtual void SetBounds(float lowest, float highest, float transitTime) = 0;
  /// The next update places the camera once, whatever its speed limit.
  virtual void SetCamOnce() {}
  /// Jumps to where it should be.
  virtual void FixPosition() {}
  /// The players it follows have changed.
  virtual void ResetPlayers() {}
  /// While set the camera never scrolls back to the left.
  virtual void SetBackwardBlock(bool block) = 0;
  /// The colliders at the picture's edges that keep players in view.
  virtual void SetEdgeColliders(bool on) { (void)on; }
  virtual bool EdgesBlockPlayers() const { return true; }
  /// Where the right (or left) edge stops the players.
  virtual float EdgeX(bool right) const { return right ? RightVisibleX() : LeftVisibleX(); }
  /// The mirrored picture on or off after `delay` s, kept so for `forceTime` s.
  virtual void ForceCameraMirror(bool flip, float delay, float forceTime) { (void)flip, (void)delay, (void)forceTime; }
};

/// The slot manager of the menus and play interface.
class ISlotManager {
 public:
  virtual ~ISlotManager() = default;
  /// The players' wait indicator on or off.
  virtual void SetWait(bool wait) = 0;
  /// The same after `delay` s.
  virtual void SetWaitDelay(bool wait, float delay) { (void)delay, SetWait(wait); }
  /// A section is completed: slots waiting to spawn spawn, stale ones are cleared.
  virtual void OnSectionCompleted() {}
  /// The level is won: every slot's points counter closes its level.
  virtual void NextLevel() {}
  /// Slot `index`'s player is out of lives: its input leaves the slot, its unit goes, the card is dead.
  virtual void DisconnectFromSlot(int index) { (void)index; }
  /// While set, the slots take no stage snapshot before a stage change.
  virtual void SetSavingBlocked(bool blocked) { (void)blocked; }
  /// Every player leaves its slot (`waitForInput`: a spawned card with lives waits for its pad).
  virtual void DisconnectAllPlayers(bool waitForInput) { (void)waitForInput; }
  /// Every slot's card as the join screen shows it, with its lives; empty when the slots keep
  /// no cards.
  virtual std::vector<SlotCard> Cards() const { return {}; }
};

/// The black screen and the cut-scene player of the story subsystem.
class IIntroController {
 public:
  virtual ~IIntroController() = default;
  /// To black over `in` s, `onFullBlackStarted`, held `hold` s, `onFullBlackEnded`, back over
  /// `out` s, `onEnd`; absent actions are skipped.
  virtual void SetBlackScreen(float in, float hold, float out, std::function<void()> onFullBlackStarted = {},
                              std::function<void()> onFullBlackEnded = {}, std::function<void()> onEnd = {}) = 0;
  virtual void IntroStart(const std::vector<std::shared_ptr<IntroSO>>& intros) = 0;
};

/// What the stage's music asks of the sound manager and its soundtrack list.
class IStageSound {
 public:
  virtual ~IStageSound() = default;
  /// Crossfades the soundtrack channel to `clip` (a clip id) over `crossTime` s.
  virtual void PlayCrossfade(const std::string& clip, float volume, bool loop, float cutTime, float crossTime) = 0;
  virtual void StopAll(bool fadeOut, float fadeOutTime) = 0;
  /// The soundtrack list's entry `id` (the level-end music); none when the list lacks it.
  virtual const CustomAudioClip* Soundtrack(int id) const = 0;
  /// The first version of every music record, else the new one.
  virtual bool PlayOriginalSoundtrack() const { return true; }
};

/// The in-game interface.
class IInGameInterface {
 public:
  virtual ~IInGameInterface() = default;
  virtual void OnStageStart() = 0;
  /// Hidden for good (its object inactive) at the end of the game.
  virtual void Hide() = 0;
};

/// The dialogue box of the story subsystem.
class IDialogueManager {
 public:
  enum class DialogueStage { Init = 0, Start = 1, Change = 2, End = 3 };
  virtual ~IDialogueManager() = default;
  /// Plays the first sequence with a line for `actor`'s character (else the first).
  virtual void SetDialogues(const std::vector<std::shared_ptr<DialogueSequenceSO>>& sequences,
                            const std::shared_ptr<Character::CharacterSO>& actor) = 0;
  virtual Engine::Multicast<DialogueStage>& OnDialogueUpdate() = 0;
};

/// The finishing-blow slow-down the game manager owns and offers.
class ISlowdownEffectController {
 public:
  virtual ~ISlowdownEffectController() = default;
  virtual void TrySlowdown(const Character::BaseCharacterPlaystyleSO* attacker) = 0;
};

/// The game modifiers the slots read.
class IMutatorSystem {
 public:
  virtual ~IMutatorSystem() = default;
  virtual bool CustomLives() const = 0;
  virtual int NumberOfLives() const = 0;
  /// A player out of lives may not come back during the stage.
  virtual bool NoContinues() const { return false; }
};

class IAchievementChecks {
 public:
  virtual ~IAchievementChecks() = default;
  virtual void RegisterSecret(AchievementChecksSecrets::SecretIDs secret) = 0;
  /// The checks of a won stage.
  virtual void OnWon(const Stages::StageSO& stage) { (void)stage; }
};

/// The global light.
class ILightManager {
 public:
  virtual ~ILightManager() = default;
  virtual void SetDirection(Engine::Vector3 eulerAngles) = 0;
};

/// The scripted boss entrances of the set pieces.
class IBossEntrances {
 public:
  virtual ~IBossEntrances() = default;
  /// The doctor's entrance starts at its next frame.
  virtual void StartDoctor() = 0;
};

/// The section rule that tosses characters off screen.
class ITossOffScreen {
 public:
  virtual ~ITossOffScreen() = default;
  virtual void Disable() = 0;
};

/// The idle enemy spawner beside the stage runner.
class IIdleEnemySpawner {
 public:
  virtual ~IIdleEnemySpawner() = default;
  virtual Engine::Multicast<>& OnIdleSpawnerStarted() = 0;
  virtual Engine::Multicast<>& OnIdleSpawnerEnded() = 0;
};

}  // namespace Core
