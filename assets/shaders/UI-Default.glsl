// Interface quads and glyphs in screen pixels. Glyph atlases are white with the coverage in alpha, so text
// takes the same texture-times-colour path as every quad.
#ifdef VERTEX
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = _MatrixP * _MatrixV * _ObjectToWorld * vec4(aPos, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vUV) * vColor * _Color; }
#endif
