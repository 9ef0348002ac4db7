/*
 * Maps a source object to one picked at random from its list of targets. The authored pairs are
 * flattened into a hash table keyed by source, which Get fills through Init on its first call and
 * only reads after that. The table holds copies, so a later change to the pairs shows only once
 * Init runs again. Two test methods check the table's answers and its speed against the authored
 * pairs and log a report.
 */
#pragma once
// Random routes from objects to objects (for example an effect to one of its substitutes),
// answered from a table built on first use. A data asset: its routes are authored in its file;
// a concrete router is a registered subclass over one element type.
#include <algorithm>
#include <memory>
#include <chrono>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

// T is the table's key, so it needs a std::hash and equality.
template <class T>
class Router : public Engine::DataAsset {
 public:
  struct RoutePair {
    std::vector<T> From;
    std::vector<T> To;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("From", From);
      v.Field("To", To);
    }
  };
  static constexpr int TEST_REPEATS = 10000;

  // Order matters: when a source stands in two pairs, the earlier pair supplies its route.
  std::vector<RoutePair> editorPairs;

  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("editorPairs", editorPairs);
  }

  /// `from` itself when there is no router.
  static T Get(const Router* router, const T& from) { return router ? router->Get(from) : from; }

  /// A random substitute of `source`, or `source` when it has no route.
  T Get(const T& source) const {
    // The table is filled behind a const call, so the first Get writes to the router and must not
    // run beside another one.
    if (!built_) const_cast<Router*>(this)->Init();
    // An absent source, such as a null pointer or an empty string, comes back unchanged without a
    // lookup.
    if (!IsPresent(source)) return source;
    auto it = pairs.find(source);
    if (it == pairs.end() || it->second.empty()) return source;
    return GetRandom(it->second);
  }

  // The list must not be empty, which Get checks beforehand. The pick relies on Range leaving out
  // its upper bound: three elements give index 0, 1 or 2.
  static T GetRandom(const std::vector<T>& array) {
    return array[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(array.size())))];
  }

  void Init() {
    pairs.clear();
    for (auto& pair : editorPairs)
      for (auto& from : pair.From) {
        // emplace leaves an existing entry alone, so the first route stays and the repeat is only
        // logged. Every source gets its own copy of the targets: 2 sources with 3 targets store 6
        // values.
        auto [it, added] = pairs.emplace(from, pair.To);
        if (!added)
          Engine::Log::Error("Multiple routes from same object! Router {}, from {} to {}, already is {}", name(),
                             Describe(from), DescribeAll(pair.To), DescribeAll(it->second));
      }
    built_ = true;
  }

  virtual void TestQuality() {
    std::string report = "Test Quality of " + name() + "\n";
    T missing{};
    T got = Get(missing);
    if (IsPresent(got)) report += fmt::format("Failed 'default' test! {} => {}\n", Describe(missing), Describe(got));
    for (auto& pair : editorPairs)
      for (auto& from : pair.From)
        for (int i = 0; i < TEST_REPEATS; ++i) {
          T r = Get(from);
          // A source whose target list is empty is reported too, since Get then returns the source
          // itself.
          if (std::find(pair.To.begin(), pair.To.end(), r) == pair.To.end())
            report += fmt::format("Invalid result from get! {} => {}\n", Describe(from), Describe(r));
        }
    Engine::Log::Info("{}=====END=====", report);
  }

  virtual void TestComparePerformance() {
    std::string report = fmt::format("Test performance of {} with repeats {}\n", name(), TEST_REPEATS);
    auto ms = [] { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; };
    double t0 = ms();
    Init();
    report += fmt::format("Init took {} ms\n", ms() - t0);
    t0 = ms();
    for (int i = 0; i < TEST_REPEATS; ++i)
      for (auto& pair : editorPairs)
        for (auto& from : pair.From) (void)Get(from);
    double dict = ms() - t0;
    // The "each" figure is one pass over all authored sources, not one lookup: 50 ms in total
    // prints as 0.005.
    report += fmt::format("Dictionary took {} ms ({}ms each)\n", dict, dict / TEST_REPEATS);
    t0 = ms();
    for (int i = 0; i < TEST_REPEATS; ++i)
      for (auto& pair : editorPairs)
        for (auto& from : pair.From) {
          // Stopping at the first pair that holds the source follows the same first-wins rule as
          // Init.
          for (auto& p : editorPairs)
            if (std::find(p.From.begin(), p.From.end(), from) != p.From.end()) {
              if (!p.To.empty()) (void)GetRandom(p.To);
              break;
            }
        }
    double linear = ms() - t0;
    report += fmt::format("Linear search took {} ms ({}ms each)\n", linear, linear / TEST_REPEATS);
    Engine::Log::Info("{}", report);
  }

 protected:
  std::unordered_map<T, std::vector<T>> pairs;

 private:
  // Types with neither a null state nor empty() count as present, so a number 0 is looked up like
  // any other value.
  static bool IsPresent(const T& v) {
    if constexpr (std::is_pointer_v<T> || Engine::detail::IsShared<T>::value)
      return v != nullptr;
    else if constexpr (requires { v.empty(); })
      return !v.empty();
    else
      return true;
  }
  static std::string Describe(const T& v) {
    if constexpr (std::is_pointer_v<T>) {
      if (!v) return "null";
      if constexpr (requires { v->GetName(); }) return v->GetName();
      return fmt::format("{}", static_cast<const void*>(v));
    } else if constexpr (Engine::detail::IsAssetPtr<T>::value) {
      return v ? v->name() : "null";
    } else if constexpr (fmt::is_formattable<T>::value) {
      return fmt::format("{}", v);
    } else {
      return "?";
    }
  }
  static std::string DescribeAll(const std::vector<T>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + Describe(v[i]);
    return s + "]";
  }
  bool built_ = false;
};

}  // namespace Core
