/*
 * Turns scene and template files into live objects in two passes. BuildNode walks the JSON tree,
 * creating objects, attaching components and expanding nested templates through BuildInstance,
 * while component fields and overrides are queued as Pending entries. ReadPending then applies the
 * queue, once the ids they may refer to are known. Each expansion of a file has its own Scope, so
 * equal ids in two templates don't collide. Problems are reported and counted, and building goes
 * on with the rest of the file where it can.
 */
#include "engine/loading/SceneBuilder.h"

#include <fstream>
#include <memory>
#include <unordered_map>

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/TemplateBuilder.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/JsonVisitors.h"

namespace Engine {

namespace {
using detail::Json;

// The ids of one file for one expansion. Two instances of the same template get two scopes, so id
// 5 names a different object in each.
struct Scope {
  std::string file;
  std::unordered_map<int64_t, Object*> ids;
  // The inner scope of each template instance, under the id its record has in this file. Override
  // targets step through it into nested templates.
  std::unordered_map<int64_t, Scope*> instances;
};

// Answers the references met while fields are read: ids from one scope, paths from the database.
// An unknown id gives null.
class ScopeContext final : public ReadContext {
 public:
  ScopeContext(AssetDatabase& db, Scope& s) : db_(db), scope_(s) {}
  std::shared_ptr<DataAsset> ResolveAsset(std::string_view path) override { return db_.LoadAsset(path); }
  Object* ResolveLocal(int64_t id) override {
    auto it = scope_.ids.find(id);
    return it == scope_.ids.end() ? nullptr : it->second;
  }
  Object* ResolveTemplate(std::string_view path) override { return db_.LoadTemplate(path); }

 private:
  AssetDatabase& db_;
  Scope& scope_;
};

// A read of fields deferred until every object of the file exists, so references resolve.
struct Pending {
  Component* component = nullptr;   // component fields, or
  GameObject* object = nullptr;     // object keys of an override
  const Json* node = nullptr;
  Scope* scope = nullptr;           // where local ids resolve
  std::string file;
  std::string path;
  bool componentEntry = false;      // consume "type", "id", "enabled"
};

class Builder {
 public:
  Builder(AssetDatabase& db) : db_(db), world_(db.world()) {}

  // Parses a path at most once per builder. A failure is remembered as null, so a broken template
  // used ten times is parsed once.
  std::shared_ptr<Json> Doc(const std::string& path) {
    if (auto it = docs_.find(path); it != docs_.end()) return it->second;
    auto doc = std::make_shared<Json>();
    auto fs = db_.FilePath(path);
    if (fs.empty() || !detail::ParseJsonFile(fs.string(), path, *doc)) doc = nullptr;
    docs_[path] = doc;
    return doc;
  }

  void Error(const std::string& file, const std::string& path, std::string_view what) {
    ++errors;
    DataErrors::Report(file, path, what);
  }

  // Builds one record and then its children, depth first. A bad key, component or child is
  // reported and skipped while the object itself stays; null means that no object came of the
  // record.
  GameObject* BuildNode(const Json& node, Transform* parent, Scene* scene, Scope& scope, const std::string& path) {
    if (!node.is_object()) {
      Error(scope.file, path, fmt::format("expected an object record, got {}", detail::KindOf(node)));
      return nullptr;
    }
    // A record with "template" leaves here, so "components" or "children" beside it are reported
    // as unknown instance keys.
    if (auto t = node.find("template"); t != node.end()) return BuildInstance(node, *t, parent, scene, scope, path);

    std::string name = "GameObject";
    if (auto n = node.find("name"); n != node.end()) {
      if (n->is_string())
        name = n->get<std::string>();
      else
        Error(scope.file, path + "/name", "expected a string");
    }
    GameObject* go = world_.CreateGameObject(std::move(name), parent, scene);
    if (!RegisterId(node, go, scope, path)) {}
    // The name was read and checked above; allowing it here would report a bad one twice.
    ApplyObjectKeys(node, go, scope.file, path, /*allowName=*/false);
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      if (k == "id" || k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" ||
          k == "rotation" || k == "scale" || k == "components" || k == "children" || k.starts_with("//"))
        continue;
      Error(scope.file, path, fmt::format("unknown object key '{}'", k));
    }
    if (auto cs = node.find("components"); cs != node.end()) {
      if (!cs->is_array()) {
        Error(scope.file, path + "/components", "expected a list");
      } else {
        for (size_t i = 0; i < cs->size(); ++i) BuildComponent((*cs)[i], go, scope, path + "/components/" + std::to_string(i));
      }
    }
    if (auto ch = node.find("children"); ch != node.end()) {
      if (!ch->is_array()) {
        Error(scope.file, path + "/children", "expected a list");
      } else {
        // The path grows with the depth, for example "/objects/0/children/2", so an error points
        // at its place in the file.
        for (size_t i = 0; i < ch->size(); ++i) BuildNode((*ch)[i], go->transform(), scene, scope, path + "/children/" + std::to_string(i));
      }
    }
    return go;
  }

  // An id is optional, and false covers a missing, malformed or repeated one. The object is kept
  // in each case; on a repeat the first holder keeps the id.
  bool RegisterId(const Json& node, Object* o, Scope& scope, const std::string& path) {
    auto id = node.find("id");
    if (id == node.end()) return false;
    if (!id->is_number_integer()) {
      Error(scope.file, path + "/id", "expected an integer id");
      return false;
    }
    int64_t n = id->get<int64_t>();
    if (!scope.ids.emplace(n, o).second) {
      Error(scope.file, path + "/id", fmt::format("id {} is used twice", n));
      return false;
    }
    return true;
  }

  // Attaches the component at once but leaves its fields to ReadPending, since they may name
  // objects that come later in the file. A bad entry costs only this component.
  void BuildComponent(const Json& node, GameObject* go, Scope& scope, const std::string& path) {
    if (!node.is_object()) {
      Error(scope.file, path, fmt::format("expected a component record, got {}", detail::KindOf(node)));
      return;
    }
    auto type = node.find("type");
    if (type == node.end() || !type->is_string()) {
      Error(scope.file, path, "missing \"type\"");
      return;
    }
    std::string cls = type->get<std::string>();
    if (cls == "Engine.Transform") {
      Error(scope.file, path, "the transform is given by position, rotation and scale");
      return;
    }
    if (!ClassRegistry::Find(cls)) {
      Error(scope.file, path + "/type", fmt::format("unknown type '{}'", cls));
      return;
    }
    if (!ClassRegistry::IsA<Component>(cls)) {
      Error(scope.file, path + "/type", fmt::format("type '{}' is not a component", cls));
      return;
    }
    auto c = ClassRegistry::Create<Component>(cls);
    Component* raw = go->Attach(std::move(c));
    RegisterId(node, raw, scope, path);
    pending_.push_back(Pending{raw, nullptr, &node, &scope, scope.file, path, true});
  }

  // Builds the template's tree in a fresh inner scope, then lays the record's own keys and
  // overrides on top. Errors in the record are reported against the outer file, those in the
  // template's content against the template.
  GameObject* BuildInstance(const Json& node, const Json& tpl, Transform* parent, Scene* scene, Scope& outer,
                            const std::string& path) {
    if (!tpl.is_string()) {
      Error(outer.file, path + "/template", "expected a template path");
      return nullptr;
    }
    std::string tplPath = AssetDatabase::Normalize(tpl.get<std::string>());
    if (tplPath.empty()) {
      Error(outer.file, path + "/template", "not a path inside the assets folder");
      return nullptr;
    }
    // stack_ holds the templates being expanded right now. If a scene uses A, A holds B and B
    // holds A, the second A is refused. Using A twice side by side is allowed, because the first
    // is popped before the second starts.
    if (std::find(stack_.begin(), stack_.end(), tplPath) != stack_.end()) {
      Error(outer.file, path + "/template", fmt::format("template '{}' contains itself", tplPath));
      return nullptr;
    }
    auto doc = Doc(tplPath);
    if (!doc) {
      ++errors;  // reported by the parse
      return nullptr;
    }
    auto root = doc->find("root");
    if (!doc->is_object() || root == doc->end()) {
      Error(tplPath, "/", "a template needs a \"root\" object");
      return nullptr;
    }
    // Allocated one by one because pending_ and the instances maps keep Scope addresses, which
    // must survive the growth of scopes_.
    scopes_.push_back(std::make_unique<Scope>());
    Scope& inner = *scopes_.back();
    inner.file = tplPath;
    stack_.push_back(tplPath);
    GameObject* go = BuildNode(*root, parent, scene, inner, "/root");
    stack_.pop_back();
    if (!go) return nullptr;
    if (auto id = node.find("id"); id != node.end() && id->is_number_integer()) {
      // The root gets this id in the outer file, beside any id the template gives it in the inner
      // scope.
      RegisterId(node, go, outer, path);
      outer.instances[id->get<int64_t>()] = &inner;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      if (k == "template" || k == "id" || k == "name" || k == "tag" || k == "layer" || k == "active" ||
          k == "position" || k == "rotation" || k == "scale" || k == "overrides" || k.starts_with("//"))
        continue;
      Error(outer.file, path, fmt::format("unknown instance key '{}'", k));
    }
    // Comes after BuildNode has applied the template's own keys, so values given by the instance
    // win and absent ones keep the template's.
    ApplyObjectKeys(node, go, outer.file, path, /*allowName=*/true);
    if (auto ov = node.find("overrides"); ov != node.end()) {
      if (!ov->is_array()) {
        Error(outer.file, path + "/overrides", "expected a list");
      } else {
        for (size_t i = 0; i < ov->size(); ++i)
          AddOverride((*ov)[i], inner, outer, path + "/overrides/" + std::to_string(i));
      }
    }
    return go;
  }

  // Finds the target and queues its new fields. The template's own entries were queued while its
  // tree was built, so the override is read after them and wins; by the same order an outer file's
  // override beats one inside the template.
  void AddOverride(const Json& o, Scope& inner, Scope& outer, const std::string& path) {
    if (!o.is_object()) {
      Error(outer.file, path, "expected {\"target\": id, \"fields\": {...}}");
      return;
    }
    auto target = o.find("target");
    auto fields = o.find("fields");
    for (auto it = o.begin(); it != o.end(); ++it)
      if (it.key() != "target" && it.key() != "fields" && !it.key().starts_with("//"))
        Error(outer.file, path, fmt::format("unknown override key '{}'", it.key()));
    if (target == o.end() || fields == o.end() || !fields->is_object()) {
      Error(outer.file, path, "expected {\"target\": id, \"fields\": {...}}");
      return;
    }
    std::vector<int64_t> chain;
    if (target->is_number_integer()) {
      chain.push_back(target->get<int64_t>());
    } else if (target->is_array()) {
      for (auto& t : *target)
        if (t.is_number_integer()) chain.push_back(t.get<int64_t>());
    }
    if (chain.empty()) {
      Error(outer.file, path + "/target", "expected an id or a list of ids");
      return;
    }
    // The ids before the last choose nested instances. With target [7, 3] the search moves to the
    // scope of instance 7 and looks for id 3 there; a plain 3 is looked up in the template itself.
    Scope* s = &inner;
    for (size_t i = 0; i + 1 < chain.size() && s; ++i) {
      auto it = s->instances.find(chain[i]);
      s = it == s->instances.end() ? nullptr : it->second;
    }
    Object* found = nullptr;
    if (s)
      if (auto it = s->ids.find(chain.back()); it != s->ids.end()) found = it->second;
    if (!found) {
      Error(outer.file, path + "/target", "dangling reference: no such id in the template");
      return;
    }
    Pending p;
    p.node = &*fields;
    // Ids inside the override's fields belong to the file that wrote it, so they resolve in the
    // outer scope although the target was found in an inner one.
    p.scope = &outer;
    p.file = outer.file;
    p.path = path + "/fields";
    if (auto* c = dynamic_cast<Component*>(found)) {
      p.component = c;
      p.componentEntry = false;
    } else {
      // Scopes hold only components and game objects, so a target that isn't a component is an
      // object.
      p.object = dynamic_cast<GameObject*>(found);
    }
    pending_.push_back(std::move(p));
  }

  // Sets just the keys that are present, which lets an instance or override change one and leave
  // the others. Plain records, instances and object overrides share it.
  void ApplyObjectKeys(const Json& node, GameObject* go, const std::string& file, const std::string& path,
                       bool allowName) {
    auto bad = [&](const char* key, const char* what) { Error(file, path + "/" + key, what); };
    if (allowName)
      if (auto n = node.find("name"); n != node.end()) {
        if (n->is_string())
          go->SetName(n->get<std::string>());
        else
          bad("name", "expected a string");
      }
    if (auto t = node.find("tag"); t != node.end()) {
      if (t->is_string())
        go->SetTag(t->get<std::string>());
      else
        bad("tag", "expected a string");
    }
    if (auto l = node.find("layer"); l != node.end()) {
      // Compared as 64 bits before the cast, so a huge number can't wrap round into a valid layer.
      if (l->is_number_integer() && l->get<int64_t>() >= 0 && l->get<int64_t>() <= 31)
        go->SetLayer(static_cast<int>(l->get<int64_t>()));
      else
        bad("layer", "expected an integer 0..31");
    }
    if (auto a = node.find("active"); a != node.end()) {
      if (a->is_boolean())
        go->SetActive(a->get<bool>());
      else
        bad("active", "expected true or false");
    }
    // Fills out and returns true when the value has n1 or n2 numbers. A missing key gives false
    // without an error, so the caller leaves that part of the transform alone.
    auto floats = [&](const char* key, size_t n1, size_t n2, std::vector<float>& out) {
      auto it = node.find(key);
      if (it == node.end()) return false;
      const Json& j = *it;
      out.clear();
      if (j.is_array()) {
        for (auto& e : j)
          if (e.is_number()) out.push_back(e.get<float>());
        // Non-numbers were skipped above, so comparing with the list's own size catches them: [1,
        // "a", 3, 4] yields three floats but has four elements.
        if (out.size() == j.size() && (out.size() == n1 || out.size() == n2)) return true;
      } else if (j.is_object()) {
        const char* keys[] = {"x", "y", "z", "w"};
        // The presence of "w" sets the count. As a position, {"y": 2} gives 0, 2, 0; with "w"
        // there are four numbers, which only rotation accepts.
        size_t n = j.contains("w") ? 4 : 3;
        for (size_t i = 0; i < n; ++i) {
          auto k = j.find(keys[i]);
          out.push_back(k != j.end() && k->is_number() ? k->get<float>() : (i == 3 ? 1.f : 0.f));
        }
        if (n == n1 || n == n2) return true;
      }
      Error(file, path + "/" + key, n1 == n2 ? fmt::format("expected {} numbers", n1) : "expected 3 or 4 numbers");
      return false;
    };
    std::vector<float> f;
    if (floats("position", 3, 3, f)) go->transform()->SetLocalPosition({f[0], f[1], f[2]});
    if (floats("scale", 3, 3, f)) go->transform()->SetLocalScale({f[0], f[1], f[2]});
    if (floats("rotation", 3, 4, f)) {
      // Three numbers are Euler angles; four are the quaternion's x, y, z and w.
      if (f.size() == 3)
        go->transform()->SetLocalEulerAngles({f[0], f[1], f[2]});
      else
        go->transform()->SetLocalRotation(Quaternion(f[0], f[1], f[2], f[3]));
    }
  }

  // The second pass, to be run once the whole tree is built. Entries are applied in the order they
  // were queued, and overrides rely on that to come after the fields they replace.
  void ReadPending() {
    for (size_t i = 0; i < pending_.size(); ++i) {
      Pending& p = pending_[i];
      if (p.object) {
        // Object overrides take the same keys as an instance record, name included, and need no
        // reader or scope.
        ApplyObjectKeys(*p.node, p.object, p.file, p.path, true);
        for (auto it = p.node->begin(); it != p.node->end(); ++it) {
          const std::string& k = it.key();
          if (k != "name" && k != "tag" && k != "layer" && k != "active" && k != "position" && k != "rotation" &&
              k != "scale" && !k.starts_with("//"))
            Error(p.file, p.path, fmt::format("unknown object key '{}'", k));
        }
        continue;
      }
      ScopeContext ctx(db_, *p.scope);
      detail::JsonReader reader(*p.node, p.file, &ctx, p.path);
      if (!reader.EnterObject()) {
        // Each reader has its own error count, so both ways out of this step add it to the total;
        // otherwise the result would report too few.
        errors += reader.errors();
        continue;
      }
      if (p.componentEntry) {
        // BuildComponent has already used these two. In an override they aren't hidden, since its
        // fields record isn't a component entry.
        reader.Hide("type");
        reader.Hide("id");
      }
      // Handled here for entries and overrides alike, ahead of the component's own fields.
      if (auto e = p.node->find("enabled"); e != p.node->end()) {
        reader.Hide("enabled");
        if (e->is_boolean())
          p.component->SetEnabled(e->get<bool>());
        else
          reader.Error("'enabled': expected true or false");
      }
      p.component->VisitFields(reader);
      reader.VisitExtraFields([&](FieldVisitor& v) { p.component->VisitFields(v); });
      reader.ExitObject();
      errors += reader.errors();
    }
    pending_.clear();
  }

  size_t errors = 0;

 private:
  AssetDatabase& db_;
  World& world_;
  // Owns the JSON that pending entries point into, so it must keep its documents until ReadPending
  // is done.
  std::unordered_map<std::string, std::shared_ptr<Json>> docs_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<Pending> pending_;
  std::vector<std::string> stack_;
};
}  // namespace

// Builds each record of "objects" as a root of the scene. A file that can't be read or has the
// wrong shape returns early with one error; past that point ok is set even if errors were counted,
// so callers that care must look at both.
SceneBuildResult SceneBuilder::BuildScene(AssetDatabase& db, const std::string& path, Scene* scene) {
  SceneBuildResult result;
  std::string key = AssetDatabase::Normalize(path);
  Builder b(db);
  auto doc = key.empty() ? nullptr : b.Doc(key);
  if (key.empty()) DataErrors::Report(path, "", "not a path inside the assets folder");
  if (!doc) {
    result.errors = 1;
    return result;
  }
  auto objects = doc->is_object() ? doc->find("objects") : doc->end();
  if (!doc->is_object() || objects == doc->end() || !objects->is_array()) {
    DataErrors::Report(key, "/", "a scene needs an \"objects\" list");
    result.errors = 1;
    return result;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (it.key() != "objects" && !it.key().starts_with("//"))
      b.Error(key, "/", fmt::format("unknown scene key '{}'", it.key()));
  World& w = db.world();
  // Made before the first object and kept until the function returns, so it spans the field reads
  // as well as the building.
  World::WakeSuspension hold(w);
  // Pending entries point at this local, so ReadPending has to run before it goes out of scope.
  Scope scope;
  scope.file = key;
  for (size_t i = 0; i < objects->size(); ++i)
    if (GameObject* go = b.BuildNode((*objects)[i], nullptr, scene, scope, "/objects/" + std::to_string(i)))
      result.roots.push_back(go);
  b.ReadPending();
  result.errors = b.errors;
  result.ok = true;
  return result;
}

// Sorts a file by its top-level keys without building it. The order of the tests decides when
// several keys are present: a record with both "type" and "root" is a data asset.
SceneBuilder::FileKind SceneBuilder::KindOf(AssetDatabase& db, const std::string& path) {
  auto fs = db.FilePath(path, false);
  std::error_code ec;
  // With the error code a failed file query doesn't throw but counts as missing.
  if (fs.empty() || !std::filesystem::is_regular_file(fs, ec)) return FileKind::Missing;
  std::ifstream in(fs, std::ios::binary);
  // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
  auto doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded()) return FileKind::Broken;
  if (!doc.is_object()) return FileKind::Other;
  if (doc.contains("type")) return FileKind::DataAsset;
  if (doc.contains("root")) return FileKind::Template;
  if (doc.contains("objects")) return FileKind::Scene;
  if (doc.contains("scenes")) return FileKind::BuildList;
  return FileKind::Other;
}

// Runs the same two passes as BuildScene for a single "root", placed in store. The path is used as
// given, without normalizing. Errors inside the tree are reported but not returned, so a result
// that isn't null may still have skipped parts.
GameObject* BuildTemplate(AssetDatabase& db, const std::string& path, Scene* store) {
  Builder b(db);
  auto doc = b.Doc(path);
  if (!doc) return nullptr;
  auto root = doc->is_object() ? doc->find("root") : doc->end();
  if (!doc->is_object() || root == doc->end()) {
    DataErrors::Report(path, "/", "a template needs a \"root\" object");
    return nullptr;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (it.key() != "root" && !it.key().starts_with("//"))
      b.Error(path, "/", fmt::format("unknown template key '{}'", it.key()));
  World::WakeSuspension hold(db.world());
  Scope scope;
  scope.file = path;
  GameObject* go = b.BuildNode(*root, nullptr, store, scope, "/root");
  b.ReadPending();
  return go;
}
}  // namespace Engine
