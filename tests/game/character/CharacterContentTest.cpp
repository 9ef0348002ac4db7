// The shipped character content loads cleanly and plays with sensible numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/serialization/DataErrors.h"
#include "game/character/CharacterSelectSO.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;

namespace {

// Loads the real assets folder into a new world for each test. The error count and the log are
// shared by the whole process, so SetUp clears them; otherwise errors from an earlier test would
// count against this one.
struct CharacterContentTest : ::testing::Test {
  CharacterWorld w;
  Engine::AssetDatabase* db = nullptr;
  void SetUp() override {
    Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
    Engine::DataErrors::Reset();
    Engine::Log::Clear();
    db = &Engine::AssetDatabase::Of(w.tw.world());
  }
};

TEST_F(CharacterContentTest, RosterLoadsWithoutErrorsAndPlaysSensibly) {
  auto heroes = db->Load<CharacterList>("characters/Heroes.json");
  auto enemies = db->Load<CharacterList>("characters/Enemies.json");
  ASSERT_TRUE(heroes && enemies);
  // Checked straight after the two lists load, before the test does anything else that could
  // report an error.
  EXPECT_EQ(Engine::DataErrors::Count(), 0u) << Engine::DataErrors::First();
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, "")) << "no error lines";
  ASSERT_EQ(heroes->objs.size(), 4u);
  ASSERT_EQ(enemies->objs.size(), 3u);
  // The game's seven characters and the heroes' two colour variants each; test content (a test
  // boss) lives under tests/.
  const auto characterPaths = db->PathsOf<CharacterSO>();
  // Calling rfind with position 0 matches only paths that begin with the prefix, so characters
  // stored elsewhere are not counted. The total is 7 characters plus 4 heroes times 2 variants, 15
  // in all.
  EXPECT_EQ(std::count_if(characterPaths.begin(), characterPaths.end(),
                          [](const std::string& p) { return p.rfind("characters/", 0) == 0; }),
            7 + 4 * 2);

  std::vector<std::string> names;
  // Starts far above any real speed so the first hero replaces it. The enemy loop compares against
  // the final minimum, so the hero loop has to run first.
  float slowestHeroRun = 1e9f;
  for (auto& c : heroes->objs) {
    ASSERT_TRUE(c && c->playstyle);
    SCOPED_TRACE(c->name());
    names.push_back(c->name());
    ASSERT_NE(dynamic_cast<PlayerCharacterPlaystyleSO*>(c->playstyle.get()), nullptr);
    EXPECT_NE(c->CopyCharacterBehaviour(), nullptr);
    EXPECT_EQ(c->playstyle->attackHeights.size(), 6u) << "every body position has a height";
    EXPECT_GT(c->playstyle->GetAttackHeight(Core::AttackPos::Head), c->playstyle->GetAttackHeight(Core::AttackPos::Legs));
    ASSERT_FALSE(c->playstyle->StunSources().empty());
    // Stands for move A being held; the first stun source of each hero must accept it as its
    // charge condition.
    const MoveBoolValue heldAttack(MoveType::A, true);
    EXPECT_TRUE(c->playstyle->StunSources()[0]->Charge()->IsValid(&heldAttack));
    const auto& s = c->playstyle->Stats();
    EXPECT_GT(s.hp, 0);
    EXPECT_GT(s.sprintSpeed, s.speed);
    EXPECT_TRUE(s.useInputToRelease);
    slowestHeroRun = std::min(slowestHeroRun, s.sprintSpeed);
    EXPECT_NE(c->playstyle->CharacterType, nullptr);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Vava", "Zeziz", "VuzeDad", "Vedade"}));

  for (auto& c : enemies->objs) {
    ASSERT_TRUE(c && c->playstyle);
    SCOPED_TRACE(c->name());
    auto* style = dynamic_cast<EnemyCharacterPlaystyleSO*>(c->playstyle.get());
    ASSERT_NE(style, nullptr);
    EXPECT_LT(style->myStats.sprintSpeed, slowestHeroRun) << "players can always get away";
    EXPECT_GT(style->myStats.killScore, style->myStats.hitScore);
    // A fresh copy without any difficulty manager takes real damage.
    auto* unit = w.MakeCharacter(c->name()).first;
    unit->playstyle = style;
    // Damage goes to a clone, so the loaded playstyle keeps its full hp and can serve as the
    // reference: after a blow of 10 the clone must hold exactly 10 less than the template.
    unit->stats = style->myStats.Clone(unit);
    unit->stats->DealDamage(SimpleIAttack(10, 0), nullptr);
    EXPECT_FLOAT_EQ(unit->stats->hp, style->myStats.hp - 10);
  }
}

TEST_F(CharacterContentTest, SelectionEntriesPointAtTheirHeroes) {
  for (const char* n : {"Vava", "Zeziz", "VuzeDad", "Vedade"}) {
    SCOPED_TRACE(n);
    auto entry = db->Load<CharacterSelectSO>(std::string("characters/heroes/") + n + "/" + n + "Select.json");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->CharacterName(), n);
    ASSERT_NE(entry->GetCurrentSelection(0).characterVariant, nullptr);
    // No selection has been made for slot 0, so the entry falls back to its first variant, which
    // must be the hero's plain version and not a colour variant.
    EXPECT_EQ(entry->GetCurrentSelection(0).characterVariant->name(), n);
    EXPECT_GT(entry->MoveCount(), 0);
    EXPECT_TRUE(entry->Unlockable().unlockedByDefault);
  }
  EXPECT_EQ(Engine::DataErrors::Count(), 0u) << Engine::DataErrors::First();
}

TEST_F(CharacterContentTest, BadCharacterDataGivesOneClearLineAndSafeValues) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("brawler-character-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir + "/bad");
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before anything loads it.
  auto write = [&](const std::string& file, const std::string& text) {
    std::ofstream(dir + "/bad/" + file) << text;
  };
  // One value is below its range and one above: hp -5 is replaced by the default 100, while
  // aggression 3 is clamped to its upper limit 1.
  write("Style.json", R"({"type": "Core.Character.EnemyCharacterPlaystyleSO", "name": "BadStyle",
                          "myStats": {"hp": -5, "aggression": 3}})");
  write("Char.json", R"({"type": "Core.Character.CharacterSO", "name": "Bad",
                         "playstyle": "bad/Style.json", "character": "Core.Character.NoSuchBehaviour"})");
  write("Select.json", R"({"type": "Core.Character.CharacterSelectSO", "name": "BadSelect", "moveCount": 0})");
  // From here paths resolve against the temporary folder, including the "bad/Style.json" reference
  // inside the character, so loading one file also tests the playstyle it names.
  db->SetRoot(dir);
  auto c = db->Load<CharacterSO>("bad/Char.json");
  ASSERT_NE(c, nullptr);
  auto* style = dynamic_cast<EnemyCharacterPlaystyleSO*>(c->playstyle.get());
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->myStats.hp, 100) << "safe hp";
  EXPECT_EQ(style->myStats.aggression, 1) << "clamped";
  // Exactly one line per mistake is wanted, so the counts are compared with 1 instead of merely
  // looking for the text.
  EXPECT_EQ(Engine::Log::Count("stats hp must be above 0"), 1u);
  EXPECT_EQ(Engine::Log::Count("\"Core.Character.NoSuchBehaviour\" is not a character behaviour class"), 1u);
  // An unknown class costs only the behaviour; the character and its playstyle have still loaded.
  EXPECT_EQ(c->CopyCharacterBehaviour(), nullptr);
  auto sel = db->Load<CharacterSelectSO>("bad/Select.json");
  ASSERT_NE(sel, nullptr);
  // The 0 in the data is replaced by 30, the same count an entry has when none is given.
  EXPECT_EQ(sel->MoveCount(), 30);
  EXPECT_TRUE(Engine::Log::Contains("has no variants"));
  std::filesystem::remove_all(dir);
}

}  // namespace
