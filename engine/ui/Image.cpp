/*
 * Draws a sprite or a plain coloured rectangle into the UI batch as one quad, a cut quad or a fan
 * around the centre. Populate first settles the rectangle and texture window, shrinking the
 * rectangle if the sprite's proportions must be kept, then mixes the colour with the group alpha.
 * Simple images stop after one quad. Filled ones cut rectangle and texture window by the same
 * fraction, so the picture is uncovered and not squeezed.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiBatch.h"

namespace Engine {

void Image::Populate(UiBatch& batch, const Rect& rectIn, float alpha, float) {
  Rect r = rectIn;
  Rect uv(0, 0, 1, 1);
  std::shared_ptr<Texture> tex;
  if (sprite && sprite->texture) {
    tex = sprite->texture;
    uv = sprite->uvRect();
    Rect pr = sprite->pixelRect();
    if (preserveAspect && pr.height > 0 && r.height > 0) {
      float a = pr.width / pr.height;
      // The longer side is cut and the result centred. A square sprite in a 200x100 rect gets w =
      // 100 and moves right by 50; in a 100x200 rect it gets h = 100 and moves up by 50.
      if (r.width / r.height > a) {
        float w = r.height * a;
        r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
      } else {
        float h = r.width / a;
        r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
      }
    }
  }
  Color c = DrawColor();
  c.a *= alpha;
  if (type == ImageType::Simple) {
    batch.AddRect(tex, r, uv, c);
    return;
  }
  float f = std::clamp(fillAmount, 0.f, 1.f);
  // An empty fill adds no geometry at all.
  if (f <= 0.f) return;
  // uv.y runs down the texture while rect y runs up, so a vertical cut maps to the far uv edge.
  if (fillMethod == FillMethod::Horizontal) {
    float w = r.width * f, uw = uv.width * f;
    if (fillOrigin == 0) batch.AddRect(tex, Rect(r.x, r.y, w, r.height), Rect(uv.x, uv.y, uw, uv.height), c);
    else batch.AddRect(tex, Rect(r.xMax() - w, r.y, w, r.height), Rect(uv.xMax() - uw, uv.y, uw, uv.height), c);
  } else if (fillMethod == FillMethod::Vertical) {
    // With the whole texture and f = 0.25, origin 0 draws the bottom quarter and samples uv y from
    // 0.75 to 1.
    float h = r.height * f, uh = uv.height * f;
    if (fillOrigin == 0) batch.AddRect(tex, Rect(r.x, r.y, r.width, h), Rect(uv.x, uv.yMax() - uh, uv.width, uh), c);
    else batch.AddRect(tex, Rect(r.x, r.yMax() - h, r.width, h), Rect(uv.x, uv.y, uv.width, uh), c);
  } else {
    // Fan from the centre, sampling the rect's edge along the swept angle.
    Vector2 centre = r.center();
    // Maps an angle, 0 at the top, to a point on the border of the unit square. At 45 degrees dx
    // and dy are about 0.707, so s is 0.707 and the point is the corner (1, 1). The 1e-6 tests
    // keep a zero sine or cosine from dividing.
    auto edge = [&](float ang) {
      float dx = std::sin(ang), dy = std::cos(ang);
      float s = std::min(std::fabs(dx) > 1e-6f ? 0.5f / std::fabs(dx) : 1e6f, std::fabs(dy) > 1e-6f ? 0.5f / std::fabs(dy) : 1e6f);
      return Vector2(0.5f + dx * s, 0.5f + dy * s);
    };
    std::vector<Vector2> pos{centre}, tuv{Vector2(uv.x + uv.width * 0.5f, uv.y + uv.height * 0.5f)};
    // Half a fill uses 32 steps; a tiny one still gets 2, so the fan has area.
    const int steps = std::max(2, static_cast<int>(64 * f));
    float total = f * 6.2831853f * (fillClockwise ? 1.f : -1.f);
    for (int i = 0; i <= steps; ++i) {
      Vector2 n = edge(total * i / steps);
      pos.push_back({r.x + n.x * r.width, r.y + n.y * r.height});
      tuv.push_back({uv.x + n.x * uv.width, uv.y + (1 - n.y) * uv.height});
    }
    batch.AddPolygon(tex, pos, tuv, c);
  }
}

}  // namespace Engine
