// Drop shadow of a sprite: the sprite's shape in a dark tint, sheared along _LightDir onto the
// ground from its feet (_FeetOffset3, _AB adjust the foot line), faded where _ShadowMask has no
// floor. Without a light direction it falls straight down as a flattened blob of the sprite.
#ifdef VERTEX
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform vec4 _LightDir;
uniform vec4 _FeetOffset3;
uniform vec4 _AB;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUV = aUV;
  vColor = aColor;
  vec4 w = _ObjectToWorld * vec4(aPos, 1.0);
  vec4 feet = _ObjectToWorld * vec4(_FeetOffset3.xyz, 1.0);
  vec3 L = length(_LightDir.xyz) > 0.0001 ? _LightDir.xyz : vec3(0.0, -1.0, 0.6);
  float h = max(w.y - feet.y + aPos.x * _AB.x + _AB.y, 0.0);
  vec3 ground = vec3(w.x, feet.y + 0.01, w.z);
  ground += vec3(L.x, 0.0, L.z) * (h / max(-L.y, 0.2));
  vWorld = ground;
  gl_Position = _MatrixP * _MatrixV * vec4(ground, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMask;
uniform vec4 _Color;
uniform int _HasShadowMask;
out vec4 fragColor;
void main() {
  float a = texture(_MainTex, vUV).a * vColor.a;
  if (_HasShadowMask == 1) {
    // One texel per 0.1 units: column x*10, row z*10+100.
    vec2 size = vec2(textureSize(_ShadowMask, 0));
    vec2 uv = vec2(vWorld.x * 10.0 / size.x, (vWorld.z * 10.0 + 100.0) / size.y);
    a *= texture(_ShadowMask, uv).a;
  }
  vec4 tint = _Color.a > 0.0 ? _Color : vec4(0.0, 0.0, 0.0, 0.5);
  fragColor = vec4(tint.rgb, tint.a * a);
}
#endif
