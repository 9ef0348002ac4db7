// Materials: typed properties, keywords against what the shader declares, per-renderer instances.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;

// Checks materials as stores of named values over a shader, then how renderers share or split
// them, and finally the bounds and indices of meshes. The search path is static and must be set
// before a shader or material is asked for by name; a shader built from source text does not need
// it. Tests that look for a log message clear the log first, so an earlier message cannot satisfy
// them.
TEST(Material, TypedPropertiesReadBackAndMissingOnesGiveSafeValues) {
  Material m(Shader::FromSource("t", "#pragma keywords _ENABLE_0 _ENABLE_1\n"));
  Matrix4x4 mat;
  // Row and column differ, so swapping them on the way in or out would not give 7 back.
  mat.Set(2, 1, 7.f);
  m.SetFloat("_DetectTolerance_0", 50.f);
  m.SetInt("_Mode", 3);
  m.SetColor("_ColorToInsert_0", Color(1, 0.5f, 0, 1));
  m.SetVector("_CompareFactorsHSV_0", Vector4(25, 5, 1, 0));
  // Written by numeric id here and read by name below: both must reach the same property.
  m.SetMatrix(Shader::PropertyToID("_LightData2"), mat);
  EXPECT_FLOAT_EQ(m.GetFloat("_DetectTolerance_0"), 50.f);
  EXPECT_EQ(m.GetInt("_Mode"), 3);
  EXPECT_EQ(m.GetColor("_ColorToInsert_0"), Color(1, 0.5f, 0, 1));
  EXPECT_FLOAT_EQ(m.GetVector("_CompareFactorsHSV_0").x, 25.f);
  EXPECT_FLOAT_EQ(m.GetMatrix("_LightData2").Get(2, 1), 7.f);
  EXPECT_FALSE(m.HasProperty("_Nope"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Nope"), 0.f);
  EXPECT_EQ(m.GetTexture("_Nope"), nullptr);
  // No main colour was set, and the fallback is white, not the zero a missing float gives.
  EXPECT_EQ(m.color(), Color::white());

  // HasKeyword asks what the shader declares; IsKeywordEnabled asks what this material has
  // switched on.
  EXPECT_TRUE(m.shader()->HasKeyword("_ENABLE_0"));
  EXPECT_FALSE(m.shader()->HasKeyword("_ENABLE_2"));
  m.EnableKeyword("_ENABLE_1");
  EXPECT_TRUE(m.IsKeywordEnabled("_ENABLE_1"));
  m.DisableKeyword("_ENABLE_1");
  EXPECT_FALSE(m.IsKeywordEnabled("_ENABLE_1"));
}

TEST(Material, DefaultSpriteShaderDeclaresTheSixColourSwapKeywords) {
  Shader::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/shaders");
  auto s = Shader::Find("Sprite-Default");
  ASSERT_TRUE(s->valid());
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(s->HasKeyword("_ENABLE_" + std::to_string(i)));
  EXPECT_FALSE(s->HasKeyword("_ENABLE_6"));
  Log::Clear();
  // An unknown name still gives a shader object that can be dereferenced, so callers test valid()
  // and not the pointer.
  EXPECT_FALSE(Shader::Find("does-not-exist")->valid());
  EXPECT_TRUE(Log::Contains("Shader: \"does-not-exist\" not found"));
  EXPECT_FALSE(Shader::Find("../etc/passwd")->valid());
}

TEST(Material, RendererInstanceIsMadeOnceAndLeavesTheSharedMaterialAlone) {
  Shader::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/shaders");
  Testing::TestWorld tw;
  auto shared = Material::Create("Sprite-Default");
  auto* a = tw.Create("a")->AddComponent<SpriteRenderer>();
  auto* b = tw.Create("b")->AddComponent<SpriteRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first call makes a private copy for this renderer; later calls return that same copy, so
  // edits add up.
  Material* inst = a->material();
  EXPECT_EQ(a->material(), inst);
  inst->SetColor(Color::red());
  inst->EnableKeyword("_ENABLE_0");
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_FALSE(shared->IsKeywordEnabled("_ENABLE_0"));
  // Nobody asked b for its own material, so it still draws with the shared one itself.
  EXPECT_EQ(b->drawMaterial(), shared.get());
  // A clone keeps the look but not the link.
  GameObject* copy = tw->Instantiate(*a->gameObject());
  auto* c = copy->GetComponent<SpriteRenderer>();
  EXPECT_EQ(c->drawMaterial()->color(), Color::red());
  EXPECT_NE(c->drawMaterial(), a->drawMaterial());
  // Assigning a material drops the instance.
  a->SetSharedMaterial(shared);
  EXPECT_FALSE(a->HasMaterialInstance());
}

TEST(Mesh, BuiltInShapesAndVertexMeshesHaveTheirBounds) {
  EXPECT_EQ(Mesh::Quad()->bounds().size(), Vector3(1, 1, 0));
  EXPECT_EQ(Mesh::Box()->bounds().size(), Vector3(1, 1, 1));
  // Six faces of two triangles with three indices each make 36.
  EXPECT_EQ(Mesh::Box()->triangles.size(), 36u);
  EXPECT_EQ(Mesh::Plane()->bounds().size(), Vector3(10, 0, 10));
  Log::Clear();
  // Index 9 is past the three vertices, so the whole second triangle is dropped and 3 of the 6
  // indices remain. The bounds maximum takes the largest value per axis: 2, 3 and 1.
  auto m = Mesh::FromVertices({{0, 0, 0}, {2, 0, 0}, {0, 3, 1}}, {0, 1, 2, 0, 1, 9});
  EXPECT_EQ(m->triangles.size(), 3u);
  EXPECT_EQ(m->bounds().max(), Vector3(2, 3, 1));
  EXPECT_TRUE(Log::Contains("refers to a vertex that does not exist"));
}
