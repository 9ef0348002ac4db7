/*
 * Builds and combines 4x4 transforms stored as m[column][row] and applied to column vectors, so in
 * a product the right-hand matrix acts first. The builders supply model, view and projection
 * matrices in OpenGL conventions, operator* chains them, and the Multiply functions apply the
 * result to points or directions. The builders that start from a default-constructed matrix write
 * only some elements and need the rest to be those of the identity.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace Engine {

Matrix4x4 Matrix4x4::Zero() {
  Matrix4x4 r;
  for (auto& c : r.m)
    for (float& v : c) v = 0;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  return r;
}

// Expects a unit quaternion, as nothing here normalises it. A quarter turn about z (z = w =
// 0.7071) makes the first column (0, 1, 0), so x turns to y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  Matrix4x4 r;
  float x = q.x, y = q.y, z = q.z, w = q.w;
  r.m[0][0] = 1 - 2 * (y * y + z * z);
  r.m[0][1] = 2 * (x * y + z * w);
  r.m[0][2] = 2 * (x * z - y * w);
  r.m[1][0] = 2 * (x * y - z * w);
  r.m[1][1] = 1 - 2 * (x * x + z * z);
  r.m[1][2] = 2 * (y * z + x * w);
  r.m[2][0] = 2 * (x * z + y * w);
  r.m[2][1] = 2 * (y * z - x * w);
  r.m[2][2] = 1 - 2 * (x * x + y * y);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0][0] = s.x;
  r.m[1][1] = s.y;
  r.m[2][2] = s.z;
  return r;
}

// Scales first, then rotates, then translates; another order would scale or rotate the offset too.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

// Near and far must differ and aspect must not be zero, since both are divided by. With a 90
// degree field of view t is 1.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Matrix4x4 r = Zero();
  float t = 1.f / std::tan(fovYDeg * 0.017453292519943295f * 0.5f);
  r.m[0][0] = t / aspect;
  r.m[1][1] = t;
  r.m[2][2] = -(f + n) / (f - n);
  // Puts -z into w, so the later divide shrinks distant points. Depth -n then maps to -1 and -f to
  // 1. Starting from Zero matters, because m[3][3] must be 0 here.
  r.m[2][3] = -1;
  r.m[3][2] = -2 * f * n / (f - n);
  return r;
}

// Maps the box to -1..1 on each axis without a perspective divide. With l = 0 and rt = 800, x is
// scaled by 0.0025 and shifted by -1, so 800 lands on 1. Opposite planes must not coincide.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r.m[0][0] = 2 / (rt - l);
  r.m[1][1] = 2 / (t - b);
  r.m[2][2] = -2 / (f - n);
  r.m[3][0] = -(rt + l) / (rt - l);
  r.m[3][1] = -(t + b) / (t - b);
  r.m[3][2] = -(f + n) / (f - n);
  return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  // Right-handed view matrix (camera looks down -z), as OpenGL expects.
  Vector3 f = (target - eye).normalized();
  // up need not be perpendicular to the view direction, hence the normalising, but it must not be
  // parallel to it, or the cross product is zero. u needs no normalising, being the product of two
  // perpendicular unit vectors.
  Vector3 s = Vector3::Cross(f, up).normalized();
  Vector3 u = Vector3::Cross(s, f);
  Matrix4x4 r;
  // The camera axes go into the rows, the transpose of the camera's rotation, which for a rotation
  // is its inverse.
  r.m[0][0] = s.x; r.m[1][0] = s.y; r.m[2][0] = s.z;
  r.m[0][1] = u.x; r.m[1][1] = u.y; r.m[2][1] = u.z;
  r.m[0][2] = -f.x; r.m[1][2] = -f.y; r.m[2][2] = -f.z;
  // Moves the eye to the origin, measured along the camera axes. The last sign differs because the
  // third row holds -f.
  r.m[3][0] = -Vector3::Dot(s, eye);
  r.m[3][1] = -Vector3::Dot(u, eye);
  r.m[3][2] = Vector3::Dot(f, eye);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r = Zero();
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // Row of this matrix times column c of o. The sums go to a separate r, so neither operand
      // changes midway.
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  Vector4 r;
  for (int row = 0; row < 4; ++row) r[row] = m[0][row] * v.x + m[1][row] * v.y + m[2][row] * v.z + m[3][row] * v.w;
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  // Divides by w for projection matrices. When w is almost zero the undivided coordinates are
  // returned.
  if (std::fabs(r.w) > 1e-12f) return {r.x / r.w, r.y / r.w, r.z / r.w};
  return {r.x, r.y, r.z};
}
// Skips the divide, so it suits only matrices whose last row is 0, 0, 0, 1, such as those from
// TRS.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  return {r.x, r.y, r.z};
}
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // With w = 0 the translation column drops out, leaving rotation and scale.
  Vector4 r = *this * Vector4(v, 0);
  return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r.m[c][row] = m[row][c];
  return r;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion on the flat column-major array.
  const float* a = data();
  float inv[16];
  // inv receives the cofactors already transposed, so dividing by the determinant is all that
  // remains. The signs and indices form one pattern over all sixteen lines; change none of them
  // alone.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first four elements, reusing the cofactors just computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r = Zero();
  // A nearly singular matrix yields all zeros instead of a division by almost nothing. The limit
  // is absolute: a uniform scale of 1e-7 has determinant 1e-21 and falls under it.
  if (std::fabs(det) < 1e-20f) return r;
  float* o = &r.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
  return r;
}

}  // namespace Engine
