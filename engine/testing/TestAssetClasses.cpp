/*
 * Gives the test classes their field names and registers them under the "Tests." names that data
 * files use. Lifecycle notes from all recorders meet in one static list.
 */
#include "engine/testing/TestAssetClasses.h"

#include "engine/core/ClassRegistry.h"

namespace Engine::Testing {

void TestStatsSO::VisitFields(FieldVisitor& v) {
  // The base class visits its own fields first; dropping this call would leave them out.
  DataAsset::VisitFields(v);
  v.Field("hp", hp);
  v.Field("speed", speed);
  v.Field("move", move);
  v.Field("tint", tint);
  v.Field("levels", levels);
  v.Field("bonus", bonus);
  v.Field("modules", modules);
  v.Field("icon", icon);
  v.Field("parent", parent);
  v.Field("falloff", falloff);
}

std::vector<std::string>& TestRecorder::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void TestRecorder::Note(const char* what) { Calls().push_back(gameObject()->name() + "." + what); }

void RegisterTestAssetClasses() {
  // Makes repeated calls harmless to make: only the first one registers, so each fixture can call
  // this itself.
  static bool done = false;
  if (done) return;
  done = true;
  ClassRegistry::Register<TestModule>("Tests.Module");
  ClassRegistry::Register<TestPushModule>("Tests.PushModule");
  ClassRegistry::Register<TestStunModule>("Tests.StunModule");
  ClassRegistry::Register<TestStatsSO>("Tests.StatsSO");
  ClassRegistry::Register<TestRecorder>("Tests.Recorder");
  ClassRegistry::Register<TestLinker>("Tests.Linker");
}

}  // namespace Engine::Testing
