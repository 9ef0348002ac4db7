// Data-file fields of the render components, so scenes and templates can author them.
#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_ENUM_NAMES(CameraClearFlags, {"SolidColor", 0}, {"Depth", 1}, {"Nothing", 2})
ENGINE_ENUM_NAMES(SpriteMaskInteraction, {"None", 0}, {"VisibleInsideMask", 1}, {"VisibleOutsideMask", 2})

ENGINE_REGISTER_CLASS(Camera, "Engine.Camera");
ENGINE_REGISTER_CLASS(SpriteRenderer, "Engine.SpriteRenderer");
ENGINE_REGISTER_CLASS(SpriteMask, "Engine.SpriteMask");
ENGINE_REGISTER_CLASS(MeshFilter, "Engine.MeshFilter");
ENGINE_REGISTER_CLASS(MeshRenderer, "Engine.MeshRenderer");

namespace {
// Renderer fields shared by every kind: sorting and an optional shader by name.
void VisitRenderer(FieldVisitor& v, Renderer& r) {
  // The setter takes a name, so the field goes through a local string that is applied only on
  // reading. Fields added to this helper reach sprite renderers, masks and mesh renderers alike.
  std::string layer = r.sortingLayerName();
  v.Field("sortingLayer", layer);
  if (v.IsReading()) r.SetSortingLayerName(layer);
  v.Field("sortingOrder", r.sortingOrder);
  v.Field("renderingLayerMask", r.renderingLayerMask);
  v.Field("castShadows", r.castShadows);
  v.Field("receiveShadows", r.receiveShadows);
  // A renderer without a material or shader yields an empty name, and an empty name on reading
  // leaves the material alone.
  std::string shader = r.sharedMaterial() && r.sharedMaterial()->shader() ? r.sharedMaterial()->shader()->name() : "";
  v.Field("shader", shader);
  // Reading the name of the shader already in use makes no new material, so the renderer goes on
  // sharing the one it has.
  if (v.IsReading() && !shader.empty() && (!r.sharedMaterial() || shader != r.sharedMaterial()->shader()->name())) {
    // The queue has to be taken before the swap, or the old material's value would be lost.
    // Without an old material it is 3000.
    int queue = r.sharedMaterial() ? r.sharedMaterial()->renderQueue : 3000;
    r.SetSharedMaterial(Material::Create(shader));
    r.material()->renderQueue = queue;
  }
}
}  // namespace

void Camera::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  // The strings are the keys used in the data, so renaming one cuts it off from values saved under
  // the old key.
  v.Field("orthographic", orthographic);
  v.Field("orthographicSize", orthographicSize);
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
  v.Field("rect", rect);
  v.Field("depth", depth);
  v.Field("cullingMask", cullingMask);
  v.Field("clearFlags", clearFlags);
  v.Field("backgroundColor", backgroundColor);
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  // The sprite is visited in the member itself, so reading sets it with no further step here.
  v.Field("sprite", sprite_);
  v.Field("color", color);
  v.Field("flipX", flipX);
  v.Field("flipY", flipY);
  v.Field("maskInteraction", maskInteraction);
  VisitRenderer(v, *this);
}

void SpriteMask::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("sprite", sprite);
  v.Field("alphaCutoff", alphaCutoff);
  VisitRenderer(v, *this);
}

void MeshFilter::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  // Built-in shapes by name; meshes from vertices are made in code.
  std::string shape = mesh ? shape_ : "";
  // Without a mesh the name is empty, and reading an empty name keeps whatever mesh is there.
  v.Field("mesh", shape);
  if (v.IsReading() && !shape.empty()) {
    // Names must match exactly, case included: "quad" is reported as an error and no mesh is
    // assigned for it.
    if (shape == "Quad") mesh = Mesh::Quad();
    else if (shape == "Box") mesh = Mesh::Box();
    else if (shape == "Plane") mesh = Mesh::Plane();
    else v.Error("mesh must be Quad, Box or Plane");
    if (mesh) shape_ = shape;
  }
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("color", color);
  // Colour belongs to this class; sorting, shadows and the shader come from the shared helper.
  VisitRenderer(v, *this);
}

}  // namespace Engine
