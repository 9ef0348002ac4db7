// Interface layout, rich text and canvas drawing on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/RenderPipeline.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBatch.h"

using namespace Engine;

namespace {
// Each test gets its own world and a root canvas of 800 by 600 with the origin at the bottom left
// and y going up, so the expected rects can be worked out by hand. The root has a RectTransform
// because the elements under it lay out in its rect.
struct CanvasTest : ::testing::Test {
  Testing::TestWorld tw;
  GameObject* root = nullptr;
  Canvas* canvas = nullptr;
  // The search paths are set through static calls and built from BRAWLER_SOURCE_DIR, not the
  // working directory. They come first, so shaders and fonts can be found by whatever the
  // components load later.
  void SetUp() override {
    Shader::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/shaders");
    Font::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/fonts");
    root = tw.Create("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
    canvas->SetScreenSize(800, 600);
  }
  // What `size` means depends on the anchors, because sizeDelta is added to the span between them.
  // With equal anchors it is the element's own size; with anchors {0, 0} to {1, 1} in an 800x600
  // parent, {-20, -20} gives 780x580.
  RectTransform* Child(Transform* parent, Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* go = tw.Create("e", parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = amin, rt->anchorMax = amax, rt->pivot = pivot, rt->anchoredPosition = pos, rt->sizeDelta = size;
    return rt;
  }
};

// Records what the canvas pass draws: counts and every vertex position.
struct RecordingDevice final : RenderDevice {
  // The counts and corners add up over frames and are not cleared by BeginFrame, so a test that
  // looks at a second frame has to reset them itself.
  int draws = 0, quads = 0;
  std::vector<Vector2> corners;
  void BeginFrame(int, int) override {}
  void SetViewport(const Rect&) override {}
  void Clear(bool, Color, bool) override {}
  void SetViewProjection(const Matrix4x4&, const Matrix4x4&) override {}
  void Draw(const DrawItem& d) override {
    // A quad is two triangles of three indices each, hence six indices to one quad.
    ++draws, quads += static_cast<int>(d.indexCount / 6);
    // Positions are kept in draw order with z dropped. Images give four vertices each, so the
    // first image is at 0 to 3 and the second at 4 to 7, with even steps of two naming opposite
    // corners.
    for (uint32_t i = 0; i < d.vertexCount; ++i) corners.push_back({d.vertices[i].position.x, d.vertices[i].position.y});
  }
  void ClearMask() override {}
  void EndFrame() override {}
  // Nothing is rasterised here, so there are no pixels to hand back; the tests look at geometry
  // instead.
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};
}  // namespace

TEST_F(CanvasTest, RectTransformsLayOutFromAnchorsPivotAndOffsets) {
  struct Case {
    Vector2 amin, amax, pivot, pos, size;
    Rect expected;
  } cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, Rect(350, 275, 100, 50)},   // centred
      {{0, 1}, {0, 1}, {0, 1}, {40, -40}, {240, 120}, Rect(40, 440, 240, 120)},                 // top-left corner
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, Rect(10, 10, 780, 580)},               // stretched with margins
      {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {30, 30}, Rect(760, 10, 30, 30)},                     // bottom-right
      {{0, 0.5f}, {1, 0.5f}, {0.5f, 1}, {0, 100}, {0, 60}, Rect(0, 340, 800, 60)},              // horizontal band
  };
  for (auto& c : cases) {
    // The anchor point plus `pos` is where the pivot lands, and the rect extends from there. For
    // the horizontal band the anchor height is 300, plus 100 is 400, and a pivot at the top with
    // height 60 gives y 340 to 400. For the bottom-right case the pivot lands on (790, 10), so x
    // starts at 760.
    auto* rt = Child(root->transform(), c.amin, c.amax, c.pivot, c.pos, c.size);
    EXPECT_EQ(rt->CanvasRect(), c.expected) << c.expected.x << "," << c.expected.y;
  }
  // Offsets move corners; nested rects lay out in their parent's rect.
  auto* panel = Child(root->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  // Each setter moves one corner and must leave the opposite one where it is. Together they give
  // corners (100, 50) and (700, 550), a rect of 600x500, and offsetMin still reads back (100, 50)
  // after the other corner was set.
  panel->SetOffsetMin({100, 50});
  panel->SetOffsetMax({-100, -50});
  EXPECT_EQ(panel->CanvasRect(), Rect(100, 50, 600, 500));
  EXPECT_EQ(panel->offsetMin(), Vector2(100, 50));
  // Pinned by its own top-right corner to the panel's top-right corner at (700, 550), so a 50x50
  // element starts at (650, 500).
  auto* inner = Child(panel->transform(), {1, 1}, {1, 1}, {1, 1}, {}, {50, 50});
  EXPECT_EQ(inner->CanvasRect(), Rect(650, 500, 50, 50));
  // A reference resolution scales the canvas with the screen height.
  canvas->referenceResolution = {1600, 1200};
  // The screen height of 600 over the reference height of 1200 gives 0.5, and dividing the 800x600
  // screen by that gives a canvas of 1600x1200.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->canvasSize(), Vector2(1600, 1200));
}

TEST(RichText, ParsesTheTagsLabelsUse) {
  auto runs = RichText::Parse("<B>Tip -</B>  hold <color=#FF0000>red</color> <sprite name=\"button_a\"> <size=150%>big</size>", 20);
  // The blanks between tags are runs of their own: "Tip -", "  hold ", "red", a space, the sprite,
  // a space and "big". That is why the sprite is run 4 and the enlarged word run 6.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(runs[0].text, "Tip -");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[1].text, "  hold ");
  EXPECT_FALSE(runs[1].bold);
  EXPECT_TRUE(runs[2].hasColor);
  EXPECT_EQ(runs[2].color, Color(1, 0, 0, 1));
  EXPECT_EQ(runs[4].spriteName, "button_a");
  // The percentage becomes a plain factor, 150% giving 1.5, whatever base size was passed in.
  EXPECT_FLOAT_EQ(runs[6].sizeScale, 1.5f);

  struct Case {
    const char* in;
    const char* plain;
  } cases[] = {
      {"<uppercase>press ok</uppercase>", "PRESS OK"},
      {"<i>slanted</i>", "slanted"},
      {"<font-weight=700>heavy</font-weight> x", "heavy x"},
      {"<size=40>abs</size>", "abs"},
      {"a < b and <unknown>tag</unknown>", "a < b and <unknown>tag</unknown>"},
      {"<color=notacolour>x</color>", "<color=notacolour>x"},
      {"unclosed <b", "unclosed <b"},
      {"é<uppercase>é</uppercase>", "éÉ"},
  };
  // A tag that is unknown, malformed or never closed off with '>' stays in the text as written. In
  // the bad colour case the opening tag stays but its closing tag is still taken out. The last
  // case shows that upper-casing also covers letters outside ASCII.
  for (auto& c : cases) EXPECT_EQ(RichText::StripTags(c.in), c.plain) << c.in;
  // A style needs no closing tag: it holds to the end of the text.
  EXPECT_TRUE(RichText::Parse("<font-weight=700>x", 10)[0].bold);
  EXPECT_TRUE(RichText::Parse("<I>x</I>", 10)[0].italic);
  // An absolute size is stored relative to the base size passed to Parse: 40 over 20 is 2.
  EXPECT_FLOAT_EQ(RichText::Parse("<size=40>x", 20)[0].sizeScale, 2.f);
  Color c;
  EXPECT_TRUE(RichText::ParseColor("#00FF0080", c));
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
  // tolerance.
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
  EXPECT_FALSE(RichText::ParseColor("#12", c));
}

TEST_F(CanvasTest, GroupsFadeAndLockTheirSubtree) {
  auto* outer = Child(root->transform(), {}, {1, 1}, {}, {}, {});
  auto* g1 = outer->gameObject()->AddComponent<CanvasGroup>();
  g1->alpha = 0.5f;
  auto* inner = Child(outer->transform(), {}, {1, 1}, {}, {}, {});
  auto* g2 = inner->gameObject()->AddComponent<CanvasGroup>();
  g2->alpha = 0.5f;
  // Alphas multiply on the way up through the groups: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(inner->gameObject()), 0.25f);
  // This stops the walk at the inner group, so its own 0.5 counts alone and the outer group's lock
  // further down does not reach it either.
  g2->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(inner->gameObject()), 0.5f);
  EXPECT_TRUE(CanvasGroup::IsInteractable(inner->gameObject()));
  g1->interactable = false;
  EXPECT_TRUE(CanvasGroup::IsInteractable(inner->gameObject()));  // ignores its parents
  g2->ignoreParentGroups = false;
  // The inner group's own flag is still on; one locked group above it is enough once the parents
  // count again.
  EXPECT_FALSE(CanvasGroup::IsInteractable(inner->gameObject()));
}

TEST_F(CanvasTest, CanvasDrawsVisibleElementsInHierarchyOrder) {
  auto device = std::make_unique<RecordingDevice>();
  // The pipeline takes ownership in the next call, so the raw pointer is taken first. It may be
  // used only while the pipeline holds on to this device.
  RecordingDevice* dev = device.get();
  RenderPipeline::Of(tw.world()).SetDevice(std::move(device));
  RenderPipeline::Of(tw.world()).SetScreenSize(800, 600);
  CanvasSystem::Of(tw.world());
  auto* a = Child(root->transform(), {}, {1, 1}, {}, {}, {})->gameObject()->AddComponent<Image>();
  auto* b = Child(root->transform(), {}, {1, 1}, {}, {}, {})->gameObject()->AddComponent<Image>();
  auto* label = Child(root->transform(), {}, {1, 1}, {}, {}, {})->gameObject()->AddComponent<Text>();
  label->SetText("Hi <b>you</b>");
  b->type = ImageType::Filled;
  b->fillAmount = 0;  // nothing to draw
  tw.Step();
  // The empty filled image is counted as an element although it gives no quad, so this number and
  // the quad count below differ on purpose.
  EXPECT_EQ(CanvasSystem::Of(tw.world()).lastElementCount(), 3);
  // One image quad and five glyphs (the space draws nothing).
  EXPECT_EQ(dev->quads, 1 + 5);
  auto* faded = a->gameObject()->AddComponent<CanvasGroup>();
  faded->alpha = 0;
  label->gameObject()->SetActive(false);
  // The device keeps adding up, so the first frame's six quads have to be cleared before the
  // second one is measured.
  dev->quads = 0;
  tw.Step();
  // Zero means that the fully faded image is left out altogether, not drawn with alpha 0. The
  // label is inactive and the other image still has a fill of 0.
  EXPECT_EQ(dev->quads, 0);
}

TEST_F(CanvasTest, TurnedElementsTurnTheirQuadsAndChildrenAboutTheirPivot) {
  auto device = std::make_unique<RecordingDevice>();
  RecordingDevice* dev = device.get();
  RenderPipeline::Of(tw.world()).SetDevice(std::move(device));
  RenderPipeline::Of(tw.world()).SetScreenSize(800, 600);
  CanvasSystem::Of(tw.world());
  // A 100x40 bar centred at (400, 300), turned a quarter about its centre, with a child at its right end.
  auto* bar = Child(root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 40});
  bar->gameObject()->AddComponent<Image>();
  // A quarter turn sends an offset (x, y) from the pivot to (-y, x). The bar's bottom-left offset
  // (-50, -20) thus becomes (20, -50), which is (420, 250) on the canvas.
  bar->transform()->SetLocalEulerAngles({0, 0, 90});
  auto* tip = Child(bar->transform(), {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
  tip->gameObject()->AddComponent<Image>();
  tw.Step();
  // Two images of four corners each, parent before child: 0 and 2 are opposite corners of the bar,
  // 4 and 6 of the tip. The assertion also guards the fixed indices used below.
  ASSERT_EQ(dev->corners.size(), 8u);
  auto near = [](Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; };
  // Bottom-left (350, 280) of the bar goes to (420, 250); its top-right (450, 320) to (380, 350).
  EXPECT_TRUE(near(dev->corners[0], {420, 250})) << dev->corners[0].x << "," << dev->corners[0].y;
  EXPECT_TRUE(near(dev->corners[2], {380, 350})) << dev->corners[2].x << "," << dev->corners[2].y;
  // The child's centre (450, 300) follows the bar's turn to (400, 350).
  Vector2 c{(dev->corners[4].x + dev->corners[6].x) / 2, (dev->corners[4].y + dev->corners[6].y) / 2};
  // The midpoint of two opposite corners is the centre however the quad is turned, so this checks
  // the child's position apart from its own rotation.
  EXPECT_TRUE(near(c, {400, 350})) << c.x << "," << c.y;
}

TEST_F(CanvasTest, FilledImagesShowTheirFraction) {
  struct Case {
    FillMethod method;
    // 0 fills from the left or the bottom, 1 from the right or the top. A quarter of 100 units is
    // thus 0 to 25 with origin 0 and 75 to 100 with origin 1.
    int origin;
    float amount;
    Rect expected;
  } cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, Rect(0, 0, 25, 40)},
      {FillMethod::Horizontal, 1, 0.25f, Rect(75, 0, 25, 40)},
      {FillMethod::Vertical, 0, 0.5f, Rect(0, 0, 100, 20)},
      {FillMethod::Vertical, 1, 0.5f, Rect(0, 20, 100, 20)},
  };
  for (auto& c : cases) {
    RecordingDevice dev;
    Image img;
    img.type = ImageType::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillAmount = c.amount;
    UiBatch batch(&dev, nullptr);
    img.Populate(batch, Rect(0, 0, 100, 40), 1.f, 1.f);
    // The batch collects quads and hands them to the device on a flush, so the corners are read
    // only after it.
    batch.Flush();
    // Corner 2 is the highest index read below, so three corners are the least that makes the next
    // line valid.
    ASSERT_GE(dev.corners.size(), 3u);
    EXPECT_EQ(Rect::MinMaxRect(dev.corners[0].x, dev.corners[0].y, dev.corners[2].x, dev.corners[2].y), c.expected);
  }
}

TEST_F(CanvasTest, LabelsWrapAndMeasure) {
  auto* rt = Child(root->transform(), {}, {}, {}, {}, {60, 200});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->fontSize = 20;
  t->SetText("one two three");
  EXPECT_EQ(t->GetParsedText(), "one two three");
  float w = t->preferredWidth();
  // The rect is only 60 wide, so a larger result shows that the preferred width is that of the
  // text on one line, not capped by the rect.
  EXPECT_GT(w, 60.f);
  t->SetText("<b>one</b>");
  EXPECT_GT(t->preferredWidth(), 0.f);
  // With no font assigned and no text, measuring must still work and give exactly 0.
  t->font = nullptr;
  t->SetText("");
  EXPECT_FLOAT_EQ(t->preferredWidth(), 0.f);
}
