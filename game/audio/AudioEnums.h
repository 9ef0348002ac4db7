/*
 * Defines the numbers that sounds are asked for and routed by, with a name table beside each enum
 * defined here. ClipType and ListSearchMode steer the sound manager, while the three id enums are
 * the keys of the lists built on AudioList. Each id enum has its own number space, so a bare
 * integer means something only together with its list: 100 is Credits in one and Hit in another.
 */
#pragma once
// The ids gameplay asks sounds by: mixer routing, stop search, the three id lists' enums and the
// footstep kind. Values are the ids stored in assets.
#include "engine/serialization/EnumNames.h"
#include "game/character/CharacterServices.h"

namespace Core {
/// Walk or run steps (the character core's name for it).
using MovementType = Character::MovementSoundType;
}  // namespace Core

namespace Core::Audio {

// Decides the mixer group of a play and which plays a stop, pause or query by type reaches. A new
// value also needs a case in SoundManager::GetAudioGroup, which otherwise returns no group for it.
enum class ClipType { Soundtrack = 0, SFX = 1, VoiceOver = 2 };
// The pairs repeat the enumerators by hand, here and in the tables below; a value added or
// renumbered has to be changed in both places.
ENGINE_ENUM_NAMES(ClipType, {"Soundtrack", 0}, {"SFX", 1}, {"VoiceOver", 2})

enum class ListSearchMode { First = 0, Last = 1, All = 2 };
// First and Last go by the order in which the matching sounds were started, oldest first.
ENGINE_ENUM_NAMES(ListSearchMode, {"First", 0}, {"Last", 1}, {"All", 2})

}  // namespace Core::Audio

namespace Ombrak::Audio {

// None is 0 so that a value-initialized list entry starts as None. SoundManager::Soundtrack casts
// a plain int to this enum, so 102 asks for LevelComplete.
enum class SoundtrackTypes { None = 0, Credits = 100, AfterCredits = 101, LevelComplete = 102, GameOver = 103,
                             BonusLevelComplete = 104 };
ENGINE_ENUM_NAMES(SoundtrackTypes, {"None", 0}, {"Credits", 100}, {"AfterCredits", 101}, {"LevelComplete", 102},
                  {"GameOver", 103}, {"BonusLevelComplete", 104})

enum class VoiceOverTypes { None = 0, ZezizCharacterSelection = 100, DuzoCharacterSelection = 200,
                            // The numbers may coincide with those of SFXTypes: 501 is DoctorSpawn
                            // here and DocSpawn there, and PuppetTaunt is 502 here but 508 there.
                            // Don't convert between the two by value.
                            VavaCharacterSelection = 300, VedadeCharacterSelection = 400, DoctorTaunt = 500,
                            DoctorSpawn = 501, PuppetTaunt = 502 };
ENGINE_ENUM_NAMES(VoiceOverTypes, {"None", 0}, {"ZezizCharacterSelection", 100}, {"DuzoCharacterSelection", 200},
                  {"VavaCharacterSelection", 300}, {"VedadeCharacterSelection", 400}, {"DoctorTaunt", 500},
                  {"DoctorSpawn", 501}, {"PuppetTaunt", 502})

// Hits and spawns in the 100s, dying 200s, falling 300s, menus 400s, enemy voices 500s, heroes 600s.
enum class SFXTypes {
  // Values are written out because assets store them: an enumerator may move to another line, but
  // its number must stay.
  None = 0,
  Hit = 100, ImmuneEffect = 101, SpawnFrankenstein = 102, SpawnPharaon = 103, SpawnMontezum = 104, HitPainting = 105,
  Die = 200, InfectedDie = 201,
  Fall = 300,
  Selection = 400, CharacterAccept = 401, Accept = 402, Cancel = 403, SelectScreenFinish = 404,
  SelectScreenCancel = 405, PauseStart = 406, PauseEnd = 407, CharacterSelect = 408, CharacterColorVariant = 409,
  // The 500s are not in numeric order: FrankenGetHit is 512 but stands before 502. 501 to 524 are
  // all taken, so look through the whole block before choosing a number.
  DocSpawn = 501, FrankenGetHit = 512, FrankenHaHa = 502, FrankenPunyBugs = 503, MontezumGetHit = 504,
  MontezumTrappedOut = 505, PuppetGetHit = 506, PuppetJump = 507, PuppetTaunt = 508, ZureDeath = 509,
  DraculaTaunt = 510, GrimReaperTaunt = 511, GolemTaunt = 513, GolemSpawn = 514, DiridoGetHit = 515,
  DiridoWinner = 516, DiridoThrow = 517, DoctorDeath = 518, GrimReaperGetHit = 519, PharaonGetHit = 520,
  WerewolfGethit = 521, PharaonTaunt = 522, GolemJumpLanding = 523, ExecutionerGetHit = 524,
  // 600 to 620 are in use without a gap, four per hero up to 615 and single additions after that.
  ZezizGetHit1 = 600, ZezizGetHit2 = 601, ZezizDeath = 602, ZezizGetUp = 603, VuzeDadGetHit1 = 604,
  VuzeDadGetHit2 = 605, VuzeDadDeath = 606, VuzeDadGetUp = 607, VavaGetHit1 = 608, VavaGetHit2 = 609,
  VavaDeath = 610, VavaGetUp = 611, VedadeGetHit1 = 612, VedadeGetHit2 = 613, VedadeDeath = 614, VedadeGetUp = 615,
  VedadeTurohZan = 616, VedadeWinner = 617, ZezizWinner = 618, VuzeDadWinner = 619, VavaWinner = 620,
};
ENGINE_ENUM_NAMES(SFXTypes, {"None", 0}, {"Hit", 100}, {"ImmuneEffect", 101}, {"SpawnFrankenstein", 102},
                  {"SpawnPharaon", 103}, {"SpawnMontezum", 104}, {"HitPainting", 105}, {"Die", 200},
                  {"InfectedDie", 201}, {"Fall", 300}, {"Selection", 400}, {"CharacterAccept", 401}, {"Accept", 402},
                  {"Cancel", 403}, {"SelectScreenFinish", 404}, {"SelectScreenCancel", 405}, {"PauseStart", 406},
                  {"PauseEnd", 407}, {"CharacterSelect", 408}, {"CharacterColorVariant", 409}, {"DocSpawn", 501},
                  {"FrankenGetHit", 512}, {"FrankenHaHa", 502}, {"FrankenPunyBugs", 503}, {"MontezumGetHit", 504},
                  {"MontezumTrappedOut", 505}, {"PuppetGetHit", 506}, {"PuppetJump", 507}, {"PuppetTaunt", 508},
                  {"ZureDeath", 509}, {"DraculaTaunt", 510}, {"GrimReaperTaunt", 511}, {"GolemTaunt", 513},
                  {"GolemSpawn", 514}, {"DiridoGetHit", 515}, {"DiridoWinner", 516}, {"DiridoThrow", 517},
                  {"DoctorDeath", 518}, {"GrimReaperGetHit", 519}, {"PharaonGetHit", 520}, {"WerewolfGethit", 521},
                  {"PharaonTaunt", 522}, {"GolemJumpLanding", 523}, {"ExecutionerGetHit", 524},
                  {"ZezizGetHit1", 600}, {"ZezizGetHit2", 601}, {"ZezizDeath", 602}, {"ZezizGetUp", 603},
                  {"VuzeDadGetHit1", 604}, {"VuzeDadGetHit2", 605}, {"VuzeDadDeath", 606}, {"VuzeDadGetUp", 607},
                  {"VavaGetHit1", 608}, {"VavaGetHit2", 609}, {"VavaDeath", 610}, {"VavaGetUp", 611},
                  {"VedadeGetHit1", 612}, {"VedadeGetHit2", 613}, {"VedadeDeath", 614}, {"VedadeGetUp", 615},
                  {"VedadeTurohZan", 616}, {"VedadeWinner", 617}, {"ZezizWinner", 618}, {"VuzeDadWinner", 619},
                  {"VavaWinner", 620})

}  // namespace Ombrak::Audio
