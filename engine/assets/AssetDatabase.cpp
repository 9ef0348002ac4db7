/*
 * Turns asset paths into shared objects, with the normalised path as the key throughout. LoadAsset
 * and LoadTemplate follow the same steps: look in their table, refuse a key that is already being
 * loaded, build, then remember a success. Building can call back into the store through the read
 * context, so loads nest, and both kinds share one loading stack. The file index and the weak
 * table of other loaders' results are kept separately from these two tables.
 */
#include "engine/assets/AssetDatabase.h"

#include <algorithm>
#include <fstream>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/Texture.h"
#include "engine/loading/TemplateBuilder.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/JsonVisitors.h"

namespace Engine {

namespace {
std::filesystem::path& DefaultRootRef() {
  static std::filesystem::path root = "assets";
  return root;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Only the last extension is cut: "a/b.c.json" gives "b.c".
std::string Stem(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view f = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = f.rfind('.');
  return std::string(dot == std::string_view::npos ? f : f.substr(0, dot));
}

// Lets an asset or template being read pull in the others it names by calling back into the same
// store, which is what makes loads nest.
class StoreContext final : public ReadContext {
 public:
  explicit StoreContext(AssetDatabase& db) : db_(db) {}
  std::shared_ptr<DataAsset> ResolveAsset(std::string_view path) override { return db_.LoadAsset(path); }
  Object* ResolveTemplate(std::string_view path) override { return db_.LoadTemplate(path); }

 private:
  AssetDatabase& db_;
};
}  // namespace

AssetDatabase::AssetDatabase(World& world)
    : world_(world), root_(DefaultRootRef()), context_(std::make_unique<StoreContext>(*this)) {}

AssetDatabase::~AssetDatabase() = default;

AssetDatabase& AssetDatabase::Of(World& world) {
  if (auto* db = world.GetSystem<AssetDatabase>()) return *db;
  return *world.AddSystem<AssetDatabase>(world);
}

// A store copies this folder when it is constructed, so a change reaches only stores created
// afterwards.
void AssetDatabase::SetDefaultRoot(std::filesystem::path root) { DefaultRootRef() = std::move(root); }
const std::filesystem::path& AssetDatabase::DefaultRoot() { return DefaultRootRef(); }

void AssetDatabase::SetRoot(std::filesystem::path root) {
  root_ = std::move(root);
  // The index describes the previous folder, so the next Index call scans again. Cached assets and
  // templates are left as they are.
  indexed_ = false;
  index_.clear();
}

std::string AssetDatabase::Normalize(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.starts_with("assets/")) p = p.substr(7);
  if (p.empty() || p[0] == '/') return {};
  std::string out;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string_view part(p.data() + i, j - i);
    // Any ".." refuses the whole path, even one such as "a/../b" that would stay inside the
    // folder.
    if (part == "..") return {};
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    i = j + 1;
  }
  return out;
}

std::filesystem::path AssetDatabase::FilePath(std::string_view path, bool report) const {
  std::string n = Normalize(path);
  if (n.empty()) {
    if (report) DataErrors::Report(path, "", "not a path inside the assets folder");
    return {};
  }
  // A sprite path maps to its atlas file, so Exists on "atlas.json#star" tells whether the atlas
  // is there, not the sprite.
  if (auto hash = n.find('#'); hash != std::string::npos) n.resize(hash);
  return root_ / n;
}

bool AssetDatabase::Exists(std::string_view path) const {
  auto fs = FilePath(path, false);
  std::error_code ec;
  return !fs.empty() && std::filesystem::is_regular_file(fs, ec);
}

std::shared_ptr<DataAsset> AssetDatabase::Find(std::string_view path) const {
  auto it = cache_.find(Normalize(path));
  return it == cache_.end() ? nullptr : it->second;
}

std::shared_ptr<DataAsset> AssetDatabase::LoadAsset(std::string_view path) {
  std::string key = Normalize(path);
  if (key.empty()) {
    DataErrors::Report(path, "", "not a path inside the assets folder");
    return nullptr;
  }
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // An asset enters the cache only once it is fully read, so without this check two assets naming
  // each other would recurse without end.
  if (std::find(loadingStack_.begin(), loadingStack_.end(), key) != loadingStack_.end()) {
    DataErrors::Report(key, "", "the asset refers to itself through its fields");
    return nullptr;
  }
  loadingStack_.push_back(key);
  auto a = LoadUncached(key);
  loadingStack_.pop_back();
  // Failures are not remembered: the next request tries the file again and reports again.
  if (a) cache_[key] = a;
  return a;
}

std::shared_ptr<DataAsset> AssetDatabase::LoadUncached(const std::string& key) {
  if (auto hash = key.find('#'); hash != std::string::npos) {
    // Going through LoadAsset caches the atlas under its own key, so further sprites reuse it. The
    // sprite itself is cached by the caller under the full key with '#'.
    auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(LoadAsset(key.substr(0, hash)));
    if (!atlas) {
      DataErrors::Report(key, "", "not a sprite atlas");
      return nullptr;
    }
    auto s = atlas->GetSprite(std::string_view(key).substr(hash + 1));
    if (!s) DataErrors::Report(key.substr(0, hash), "", fmt::format("no sprite named '{}'", key.substr(hash + 1)));
    return s;
  }
  auto fs = root_ / key;
  if (EndsWith(key, ".png")) {
    auto t = std::make_shared<Texture>();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fs, ec)) {
      DataErrors::Report(key, "", "file not found");
      return nullptr;
    }
    if (!t->LoadImageFile(fs.string(), key)) return nullptr;
    t->name_ = Stem(key);
    t->path_ = key;
    return t;
  }
  detail::Json doc;
  if (!detail::ParseJsonFile(fs.string(), key, doc)) return nullptr;
  if (!doc.is_object()) {
    DataErrors::Report(key, "/", "expected a record with \"type\"");
    return nullptr;
  }
  auto type = doc.find("type");
  if (type == doc.end() || !type->is_string()) {
    DataErrors::Report(key, "/type", "missing the data asset's class");
    return nullptr;
  }
  std::string cls = type->get<std::string>();
  if (!ClassRegistry::Find(cls)) {
    DataErrors::Report(key, "/type", fmt::format("unknown type '{}'", cls));
    return nullptr;
  }
  if (!ClassRegistry::IsA<DataAsset>(cls)) {
    DataErrors::Report(key, "/type", fmt::format("type '{}' is not a data asset", cls));
    return nullptr;
  }
  std::shared_ptr<DataAsset> a(ClassRegistry::Create<DataAsset>(cls));
  a->path_ = key;
  // The file name is set first as the fallback; a "name" in the file replaces it below.
  a->name_ = Stem(key);
  detail::JsonReader reader(doc, key, context_.get());
  if (reader.EnterObject()) {
    if (reader.EnterField("name")) {
      reader.String(a->name_);
      reader.ExitField();
    }
    reader.Hide("type");
    reader.Hide("name");
    a->VisitFields(reader);
    reader.VisitExtraFields([&](FieldVisitor& v) { a->VisitFields(v); });
    reader.ExitObject();
  }
  // Runs after the fields are filled because overrides check them; Sprite, for one, replaces a
  // pixelsPerUnit of zero or less here.
  a->OnLoaded();
  return a;
}

const std::vector<std::pair<std::string, std::string>>& AssetDatabase::Index() {
  if (indexed_) return index_;
  // Set before the scan, so a missing folder also counts as indexed and gives an empty list. Files
  // added later are not seen until SetRoot resets the flag.
  indexed_ = true;
  index_.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(root_, ec)) return index_;
  // The error code overloads end the walk on a failure to advance, keeping the entries found so
  // far, where the plain ones would throw.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    std::string rel = std::filesystem::relative(it->path(), root_, ec).generic_string();
    std::ifstream in(it->path(), std::ios::binary);
    std::string type;
    // Indexing is quiet: a broken file is reported when someone loads it.
    auto doc = detail::Json::parse(in, nullptr, false);
    if (doc.is_object())
      if (auto t = doc.find("type"); t != doc.end() && t->is_string()) type = t->get<std::string>();
    index_.emplace_back(rel, type);
  }
  // Directory order is unspecified; sorting gives PathsOf and LoadAll the same order on each
  // machine.
  std::sort(index_.begin(), index_.end());
  return index_;
}

// Takes a plain function pointer so that the PathsOf template can pass its type test while the
// loop stays out of the header. Files without a type are skipped.
std::vector<std::string> AssetDatabase::PathsWhere(bool (*isA)(std::string_view)) {
  std::vector<std::string> out;
  for (auto& [path, type] : Index())
    if (!type.empty() && isA(type)) out.push_back(path);
  return out;
}

Scene* AssetDatabase::TemplateStore() {
  if (!templateStore_) {
    templateStore_ = world_.CreateScene("Templates");
    templateStore_->SetHidden(true);
  }
  return templateStore_;
}

GameObject* AssetDatabase::LoadTemplate(std::string_view path) {
  std::string key = Normalize(path);
  if (key.empty()) {
    DataErrors::Report(path, "", "not a path inside the assets folder");
    return nullptr;
  }
  // The table does not keep a template alive. If its root has been destroyed, the lookup falls
  // through and builds it again, replacing the stale entry.
  if (auto it = templates_.find(key); it != templates_.end()) {
    if (GameObject* go = it->second.Get()) return go;
  }
  // The stack is shared with LoadAsset, so a loop that runs from a template through an asset and
  // back is caught too.
  if (std::find(loadingStack_.begin(), loadingStack_.end(), key) != loadingStack_.end()) {
    DataErrors::Report(key, "", "the template contains itself");
    return nullptr;
  }
  loadingStack_.push_back(key);
  GameObject* root = BuildTemplate(*this, key, TemplateStore());
  loadingStack_.pop_back();
  if (root) templates_[key] = root;
  return root;
}

GameObject* AssetDatabase::LoadResource(std::string_view name) {
  // A resource is named by a bare file name, so separators and ".." are refused before the path is
  // put together.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
    Log::Error("Resource '{}' not found", name);
    return nullptr;
  }
  std::string path = "resources/" + std::string(name) + ".json";
  if (!Exists(path)) {
    Log::Error("Resource '{}' not found", name);
    return nullptr;
  }
  return LoadTemplate(path);
}

bool AssetDatabase::UnloadTemplate(std::string_view path) {
  auto it = templates_.find(Normalize(path));
  if (it == templates_.end()) return false;
  if (GameObject* go = it->second.Get()) world_.DestroyImmediate(go);
  templates_.erase(it);
  return true;
}

// Searches all loaded templates. The returned view points at the table's key and is valid only
// until that entry is erased.
std::string_view AssetDatabase::TemplatePathOf(const Object* root) const {
  for (auto& [k, ref] : templates_)
    if (ref.Get() == root) return k;
  return {};
}

size_t AssetDatabase::UnloadUnused() {
  // Sprites of an atlas hold nothing back; dropping an atlas drops its texture's last holder.
  size_t dropped = 0;
  // Dropping one asset can release another, so passes repeat until one drops nothing. If a texture
  // is visited before the sprite holding it, the first pass drops the sprite and the second drops
  // the texture.
  for (bool again = true; again;) {
    again = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
      // A count of 1 means that the cache is the only owner.
      if (it->second.use_count() == 1) {
        it = cache_.erase(it);
        ++dropped;
        again = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

std::shared_ptr<const void> AssetDatabase::FindLoadedAs(const std::type_info& type, std::string_view key) const {
  // The type name in the key keeps results of different types from one file apart, and makes the
  // static cast in FindLoaded match what was stored.
  auto it = loaded_.find(std::string(type.name()) + '|' + std::string(key));
  return it == loaded_.end() ? nullptr : it->second.lock();
}

void AssetDatabase::KeepLoadedAs(const std::type_info& type, std::string_view key, std::shared_ptr<const void> loaded) {
  // Entries whose holders are all gone are dropped as new ones come, so the table stays small.
  std::erase_if(loaded_, [](const auto& e) { return e.second.expired(); });
  loaded_[std::string(type.name()) + '|' + std::string(key)] = std::move(loaded);
}

// For callers that have no store at hand; without a current world it logs an error and returns
// null.
std::shared_ptr<DataAsset> LoadAssetInCurrentWorld(std::string_view path) {
  World* w = World::Current();
  if (!w) {
    Log::Error("Asset '{}' cannot load: no world", path);
    return nullptr;
  }
  return AssetDatabase::Of(*w).LoadAsset(path);
}

}  // namespace Engine
