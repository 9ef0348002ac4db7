// Character and prop sprites.
// Colour swaps: slot i (0..5) is on with _ENABLE_i; a texel close (by weighted HSV distance) to
// _DetectColor1_i or _DetectColor2_i takes _ColorToInsert_i, keeping its own brightness.
// Lights: up to four cone lights in _LightData0.._LightData3 (rows: position, direction,
// colour x intensity, (full angle, weaken angle, -damping, 0) in radians); they add to the
// sprite's own colour, so a sprite with no light looks as authored. The light code is built
// only for materials that were given light data (_LIGHTS); the cone's angle terms depend on
// the light alone and are worked out per vertex.
#pragma keywords _ENABLE_0 _ENABLE_1 _ENABLE_2 _ENABLE_3 _ENABLE_4 _ENABLE_5
#pragma keyword_if_set _LIGHTS _LightData0 _LightData1 _LightData2 _LightData3
#ifdef VERTEX
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
#ifdef _LIGHTS
uniform mat4 _LightData0;
uniform mat4 _LightData1;
uniform mat4 _LightData2;
uniform mat4 _LightData3;
// Per light: the cone's remap (scale, offset), and whether it has any colour.
flat out vec4 vConeScale;
flat out vec4 vConeOffset;
flat out vec4 vLit;

// The cone by the chord between axis and direction: chords of the full and weaken angles.
vec3 coneRemap(mat4 L) {
  vec3 col = vec3(L[0][2], L[1][2], L[2][2]);
  float fullA = L[0][3], weakA = L[1][3];
  float cF = length(vec3(1.0, 0.0, 0.0) - vec3(cos(fullA), sin(fullA), 0.0)) - 0.001;
  float cW = length(vec3(1.0, 0.0, 0.0) - vec3(cos(weakA), sin(weakA), 0.0)) + 0.001;
  return vec3(1.0 / (cF - cW), -cW / (cF - cW), dot(col, col) > 0.0 ? 1.0 : 0.0);
}
#endif
void main() {
  vUV = aUV;
  vColor = aColor;
  vec4 w = _ObjectToWorld * vec4(aPos, 1.0);
  vWorld = w.xyz;
  gl_Position = _MatrixP * _MatrixV * w;
#ifdef _LIGHTS
  vec3 r0 = coneRemap(_LightData0), r1 = coneRemap(_LightData1), r2 = coneRemap(_LightData2),
       r3 = coneRemap(_LightData3);
  vConeScale = vec4(r0.x, r1.x, r2.x, r3.x);
  vConeOffset = vec4(r0.y, r1.y, r2.y, r3.y);
  vLit = vec4(r0.z, r1.z, r2.z, r3.z);
#endif
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color;
// The flash of a unit struck while immune (0 when none runs).
uniform vec4 _ImmuneColor;
uniform float _LerpImmuneEffect;
#ifdef _LIGHTS
uniform mat4 _LightData0;
uniform mat4 _LightData1;
uniform mat4 _LightData2;
uniform mat4 _LightData3;
flat in vec4 vConeScale;
flat in vec4 vConeOffset;
flat in vec4 vLit;
#endif
out vec4 fragColor;

vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

// Hue wraps; the distance is on a 0..100 scale per channel, weighted.
float hsvDistance(vec3 a, vec3 b, vec3 w) {
  vec3 d = abs(a - b);
  d.x = min(d.x, 1.0 - d.x);
  return dot(d * 100.0, w) / max(w.x + w.y + w.z, 1e-4);
}

vec3 swapColor(vec3 c, vec4 d1, vec4 d2, vec4 ins, float tol, vec4 w) {
  vec3 hsv = rgb2hsv(c);
  float dist = min(hsvDistance(hsv, rgb2hsv(d1.rgb), w.xyz), hsvDistance(hsv, rgb2hsv(d2.rgb), w.xyz));
  if (dist > tol) return c;
  vec3 ref = rgb2hsv(d1.rgb);
  float shade = ref.z > 0.001 ? hsv.z / ref.z : 1.0;
  return clamp(ins.rgb * shade, 0.0, 1.0);
}

#define SWAP_SLOT(i) \
  uniform vec4 _DetectColor1_##i; uniform vec4 _DetectColor2_##i; uniform vec4 _ColorToInsert_##i; \
  uniform float _DetectTolerance_##i; uniform vec4 _CompareFactorsHSV_##i;
#ifdef _ENABLE_0
SWAP_SLOT(0)
#endif
#ifdef _ENABLE_1
SWAP_SLOT(1)
#endif
#ifdef _ENABLE_2
SWAP_SLOT(2)
#endif
#ifdef _ENABLE_3
SWAP_SLOT(3)
#endif
#ifdef _ENABLE_4
SWAP_SLOT(4)
#endif
#ifdef _ENABLE_5
SWAP_SLOT(5)
#endif
#define APPLY_SLOT(i) c = swapColor(c, _DetectColor1_##i, _DetectColor2_##i, _ColorToInsert_##i, _DetectTolerance_##i, _CompareFactorsHSV_##i);

#ifdef _LIGHTS
// The light model: cone by the chord between axis and direction, distance fall-off by a power.
vec3 lightContribution(mat4 L, vec3 p, float lit, float remapA, float remapB) {
  if (lit == 0.0) return vec3(0.0);
  // Rows were packed as matrix rows; GLSL indexes columns, so row r is (L[0][r], L[1][r], L[2][r], L[3][r]).
  vec3 pos = vec3(L[0][0], L[1][0], L[2][0]);
  vec3 fwd = vec3(L[0][1], L[1][1], L[2][1]);
  vec3 col = vec3(L[0][2], L[1][2], L[2][2]);
  float damping = -L[2][3];
  vec3 v = p - pos;
  float len = length(v);
  vec3 dir = len > 0.00001 ? v / len : vec3(0.0);
  float d = pow(max(len, 1e-4), damping);
  float cone = clamp(length(fwd - dir) * remapA + remapB, 0.0, 1.0);
  return col * cone / d;
}
#endif

void main() {
  vec4 tex = texture(_MainTex, vUV);
  vec3 c = tex.rgb;
#ifdef _ENABLE_0
  APPLY_SLOT(0)
#endif
#ifdef _ENABLE_1
  APPLY_SLOT(1)
#endif
#ifdef _ENABLE_2
  APPLY_SLOT(2)
#endif
#ifdef _ENABLE_3
  APPLY_SLOT(3)
#endif
#ifdef _ENABLE_4
  APPLY_SLOT(4)
#endif
#ifdef _ENABLE_5
  APPLY_SLOT(5)
#endif
  vec4 outc = vec4(c, tex.a) * vColor * _Color;
  outc.rgb = mix(outc.rgb, _ImmuneColor.rgb, _LerpImmuneEffect);
#ifdef _LIGHTS
  vec3 light = lightContribution(_LightData0, vWorld, vLit.x, vConeScale.x, vConeOffset.x) +
               lightContribution(_LightData1, vWorld, vLit.y, vConeScale.y, vConeOffset.y) +
               lightContribution(_LightData2, vWorld, vLit.z, vConeScale.z, vConeOffset.z) +
               lightContribution(_LightData3, vWorld, vLit.w, vConeScale.w, vConeOffset.w);
  outc.rgb += outc.rgb * light;
#endif
  fragColor = outc;
}
#endif
