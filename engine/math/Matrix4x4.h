/*
 * Holds a transform as sixteen floats and declares the builders that fill it, the products that
 * apply or chain it, and its inverse and transpose. Get and Set take row first, the reverse of the
 * storage index.
 */
#pragma once
// Column-major 4x4 matrix (m[col][row]), column vectors: p' = M * p.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"

namespace Engine {

struct Matrix4x4 {
  // Each inner brace is one column, so a translation sits in m[3][0] to m[3][2].
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 Zero();
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up);

  float Get(int row, int col) const { return m[col][row]; }
  void Set(int row, int col, float v) { m[col][row] = v; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  // Sixteen contiguous floats, column after column; the pointer is good only while this matrix
  // lives.
  const float* data() const { return &m[0][0]; }
};

}  // namespace Engine
