// Building with Recast and querying with Detour.
#include "engine/navigation/NavMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace Engine {

namespace detail {

// Keeps the Detour objects behind NavMeshData and owns both pointers. They stay null until Build
// fills them.
struct NavMeshDataImpl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  // Half size of the box in which CalculatePath looks for a polygon near each end; Build replaces
  // these values to suit the agent.
  float probeHalf[3] = {0.5f, 1.f, 0.5f};
  // The query refers to the mesh, so it goes first. Both free functions accept null, which lets a
  // half-built object be destroyed after a failed Build.
  ~NavMeshDataImpl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

namespace {

// Ties a Recast object to its free function, so every early return in Build releases what was
// allocated so far. Copying is disabled because two owners would free the same pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  explicit Owned(T* x) : p(x) {}
  ~Owned() { Free(p); }
  Owned(const Owned&) = delete;
  T* operator->() { return p; }
  T& operator*() { return *p; }
};

}  // namespace
}  // namespace detail

NavMeshData::NavMeshData() : impl_(std::make_unique<detail::NavMeshDataImpl>()) {}
// Defined here because unique_ptr needs the complete NavMeshDataImpl to delete it.
NavMeshData::~NavMeshData() = default;

// Turns floor triangles into voxel spans, then into regions, outlines and polygons, and finally
// into Detour's own format. Each stage reads the result of the one before, so the order is fixed.
// Any failure returns null with a message.
std::shared_ptr<NavMeshData> NavMeshData::Build(const NavMeshGeometry& geo, const NavMeshBuildSettings& s,
                                                std::string* error) {
  using detail::Owned;
  // The message goes either to the caller's string or to the log, never to both.
  auto fail = [&](std::string why) -> std::shared_ptr<NavMeshData> {
    if (error)
      *error = std::move(why);
    else
      Log::Warning("{}", why);
    return nullptr;
  };
  // Both arrays are flat: three floats for a vertex and three indices for a triangle.
  const int nverts = int(geo.vertices.size() / 3);
  const int ntris = int(geo.triangles.size() / 3);
  if (nverts == 0 || ntris == 0) {
    return fail("NavMesh: no floor geometry to build from");
  }
  rcContext ctx(false);
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  // The lower limits keep the divisions by cs and ch below away from zero.
  cfg.cs = std::max(0.01f, s.cellSize);
  cfg.ch = std::max(0.01f, s.cellHeight);
  cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.f, 89.f);
  // From here sizes are in cells. Height and radius round up and climb rounds down, so the grid
  // never grants the agent more than was asked. The default settings give 2 / 0.1 = 20 cells high,
  // 0.4 / 0.1 = 4 of climb and 0.5 / 0.1666667 = 3 of radius.
  cfg.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = std::max(0, int(std::floor(s.agentClimb / cfg.ch)));
  cfg.walkableRadius = std::max(0, int(std::ceil(s.agentRadius / cfg.cs)));
  // Twelve world units as cells, truncated: 71 at the default cell size.
  cfg.maxEdgeLen = int(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = std::max(0, s.minRegionArea);
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = 6;
  // The two detail values are world distances, not cell counts.
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(geo.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the floor for the agent.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The product is taken in double because two large ints could overflow before the limit is
  // checked.
  if (cfg.width <= 0 || cfg.height <= 0 || double(cfg.width) * cfg.height > 64e6) {
    return fail(fmt::format("NavMesh: build area of {}x{} cells is out of range; raise the cell size", cfg.width,
                            cfg.height));
  }

  Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
  if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("NavMesh: the build failed");
  // Zero means not walkable; the next call marks only triangles within the slope limit. Steeper
  // ones are still rasterized, so they act as obstacles.
  std::vector<unsigned char> areas(ntris, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geo.vertices.data(), nverts, geo.triangles.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, geo.vertices.data(), nverts, geo.triangles.data(), areas.data(), ntris, *hf,
                            cfg.walkableClimb))
    return fail("NavMesh: the build failed");
  // This filter can make low obstacles such as kerbs walkable again, so it runs before the two
  // that take away ledges and spots with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return fail("NavMesh: the build failed");
  // Pulls the walkable area back from walls and drops by the agent radius, so that the agent's
  // centre may follow the mesh border.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("NavMesh: the build failed");
  // Carved obstacles: their box grown by the agent radius leaves the walkable area.
  for (const Bounds& b : geo.excluded) {
    // Erosion has already run and will not widen these holes, hence the radius is added here: a
    // box from x = 2 to 4 with radius 0.5 blocks 1.5 to 4.5. Reaching down by the agent height
    // also takes out floor that lies below a raised box without enough headroom.
    float bmin[3] = {b.min().x - s.agentRadius, b.min().y - s.agentHeight, b.min().z - s.agentRadius};
    float bmax[3] = {b.max().x + s.agentRadius, b.max().y + 0.1f, b.max().z + s.agentRadius};
    rcMarkBoxArea(&ctx, bmin, bmax, RC_NULL_AREA, *chf);
  }
  // The region step grows its areas from this distance field, so it must exist first, and carving
  // has to be finished before either.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("NavMesh: the build failed");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("NavMesh: the build failed");
  Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("NavMesh: the build failed");
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("NavMesh: the build failed");
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  // Adds height detail sampled from the compact field, since the flat polygons alone follow uneven
  // floor only roughly.
  if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("NavMesh: the build failed");
  if (pmesh->npolys == 0) {
    return fail("NavMesh: the floor geometry has no walkable area");
  }
  // Polygons store vertex indices in 16 bits, with 0xffff reserved as the empty mark.
  if (pmesh->nverts >= 0xffff) {
    return fail(fmt::format("NavMesh: {} vertices are too many for one mesh; raise the cell size", pmesh->nverts));
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    // Recast leaves the flags at zero, and a Detour filter accepts only polygons that share a flag
    // with its include mask. Without this every query would find nothing.
    pmesh->flags[i] = 1;
  }

  dtNavMeshCreateParams params;
  // Zeroing leaves the fields not set below, such as off-mesh connections, at none.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes the agent's sizes in world units, so the settings are passed here and not the
  // cell counts from cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The bounding volume tree lets nearest-polygon searches skip most of the tile.
  params.buildBvTree = true;
  unsigned char* navData = nullptr;
  int navSize = 0;
  if (!dtCreateNavMeshData(&params, &navData, &navSize)) {
    return fail("NavMesh: could not create the mesh data");
  }
  auto out = std::shared_ptr<NavMeshData>(new NavMeshData());
  out->settings_ = s;
  auto& impl = *out->impl_;
  impl.mesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands navData to the mesh, which frees it when destroyed. If init fails the
  // buffer is still owned here.
  if (dtStatusFailed(impl.mesh->init(navData, navSize, DT_TILE_FREE_DATA))) {
    dtFree(navData);
    return fail("NavMesh: could not initialise the mesh");
  }
  impl.query = dtAllocNavMeshQuery();
  // The second argument caps the search nodes; a search that runs out of them ends with a partial
  // path.
  if (dtStatusFailed(impl.query->init(impl.mesh, 4096))) {
    return fail("NavMesh: could not initialise the query");
  }
  impl.filter.setIncludeFlags(0xffff);
  impl.filter.setExcludeFlags(0);
  // At least two cells in each direction, so that voxel rounding cannot hide the floor from a
  // nearby end. The default settings give 0.5 across and 1 up.
  impl.probeHalf[0] = impl.probeHalf[2] = std::max(cfg.cs * 2, s.agentRadius);
  impl.probeHalf[1] = std::max(cfg.ch * 2, s.agentHeight * 0.5f);
  return out;
}

// Reading tile 0 is enough because Build creates a single-tile mesh. Without a mesh the count is
// 0.
int NavMeshData::PolygonCount() const {
  const dtNavMesh* m = impl_->mesh;
  const dtMeshTile* tile = m ? m->getTile(0) : nullptr;
  return tile && tile->header ? tile->header->polyCount : 0;
}

// Walks each polygon's outline, so an edge shared by two polygons is listed twice, once from
// either side.
std::vector<std::pair<Vector3, Vector3>> NavMeshData::PolygonEdges() const {
  std::vector<std::pair<Vector3, Vector3>> edges;
  const dtNavMesh* m = impl_->mesh;
  if (!m) return edges;
  for (int t = 0; t < m->getMaxTiles(); ++t) {
    const dtMeshTile* tile = m->getTile(t);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      // Off-mesh connections are links and not surfaces, so they have no outline to list.
      if (poly.getType() != DT_POLYTYPE_GROUND) continue;
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* a = &tile->verts[poly.verts[k] * 3];
        // The modulo joins the last vertex back to the first and closes the outline.
        const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        edges.push_back({{a[0], a[1], a[2]}, {b[0], b[1], b[2]}});
      }
    }
  }
  return edges;
}

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

bool NavMeshData::SamplePosition(Vector3 p, float maxDistance, Vector3& out) const {
  // Written as a negation so that a NaN distance, for which every comparison is false, is rejected
  // too.
  if (!(maxDistance > 0) || !std::isfinite(maxDistance) || !Finite(p)) return false;
  float c[3] = {p.x, p.y, p.z};
  float half[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success even when the box holds no polygon and then leaves ref at 0, so both
  // are tested.
  if (dtStatusFailed(impl_->query->findNearestPoly(c, half, &impl_->filter, &ref, nearest)) || !ref) return false;
  Vector3 n{nearest[0], nearest[1], nearest[2]};
  // The search box is a cube: keep only points within the sphere.
  if ((n - p).magnitude() > maxDistance) return false;
  out = n;
  return true;
}

// Works in two stages: a search finds the chain of polygons from start to end, then the chain is
// pulled tight into corner points. The outputs are reset first, so a failure leaves no corners
// from an earlier call.
bool NavMeshData::CalculatePath(Vector3 a, Vector3 b, std::vector<Vector3>& corners, bool& partial) const {
  corners.clear();
  partial = false;
  if (!Finite(a) || !Finite(b)) return false;
  auto& q = *impl_->query;
  float sa[3] = {a.x, a.y, a.z}, sb[3] = {b.x, b.y, b.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPt[3], endPt[3];
  // Snaps both ends onto the mesh. A miss shows as a zero ref, which is tested below.
  q.findNearestPoly(sa, impl_->probeHalf, &impl_->filter, &startRef, startPt);
  q.findNearestPoly(sb, impl_->probeHalf, &impl_->filter, &endRef, endPt);
  if (!startRef || !endRef) return false;
  // A chain longer than this is cut off, so its last polygon is not the end polygon and the path
  // counts as partial.
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  if (dtStatusFailed(q.findPath(startRef, endRef, startPt, endPt, &impl_->filter, polys, &npolys, kMaxPolys)) ||
      npolys == 0)
    return false;
  float target[3] = {endPt[0], endPt[1], endPt[2]};
  // When the end cannot be reached, Detour returns the chain to the polygon it found closest to
  // it. The target moves onto that polygon, because the straight path must end inside the chain.
  if (polys[npolys - 1] != endRef) {
    partial = true;
    q.closestPointOnPoly(polys[npolys - 1], endPt, target, nullptr);
  }
  constexpr int kMaxCorners = 256;
  float straight[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int n = 0;
  // The corners include both the start and the target. At most kMaxCorners are written, and a
  // longer path ends early.
  if (dtStatusFailed(q.findStraightPath(startPt, target, polys, npolys, straight, flags, refs, &n, kMaxCorners)))
    return false;
  for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return !corners.empty();
}

namespace {
// Detour's random point takes a plain function: it reads the generator of the call in progress.
thread_local Rng* g_randomSource = nullptr;
// Detour expects a value from 0 up to but not including 1, so the upper bound stays just below 1.
float NextRandom() { return g_randomSource->Range(0.f, 0.99999f); }
}  // namespace

bool NavMeshData::RandomPoint(Rng& rng, Vector3& out) const {
  dtPolyRef ref = 0;
  float pt[3];
  // Set only for the duration of the call, so no pointer to the caller's generator outlives it.
  // Being per thread, the variable does not mix the generators of parallel calls.
  g_randomSource = &rng;
  bool ok = dtStatusSucceed(impl_->query->findRandomPoint(&impl_->filter, &NextRandom, &ref, pt)) && ref;
  g_randomSource = nullptr;
  // On failure out keeps its previous value.
  if (!ok) return false;
  out = {pt[0], pt[1], pt[2]};
  return true;
}

}  // namespace Engine
