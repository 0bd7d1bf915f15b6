/*
 * Keeps the drawing calls in the order they arrive, so a test can let the library draw and compare
 * afterwards. Each override appends one TSceneCall with copies of its arguments and leaves the
 * fields it does not need empty. Ops() reduces the list to the names, and Transform() applies a
 * recorded matrix to a point. Nothing here clears the list, so a test that reuses a scene must
 * empty Calls itself.
 */
#pragma once
// A scene that records every drawing call, for checking what the entity
// library hands over.

#include <string>
#include <vector>

#include "NullScene.h"

namespace kelmoria::cadkern::testing {

// The overrides fill this by position, so a new or moved field means changing their push_back
// lines too.
struct TSceneCall {
  std::string Op;     // "Line", "Circle", "Ellipse", "Arc", "Text", "Face", "Faces"
  std::string Layer;
  TMatrix4f Mat;
  // Six numbers for a line, sixteen for a face (x, y, z, w per corner); Circle and Faces leave it
  // empty.
  std::vector<float> Values;  // line ends, angles, text sizes, face corners
  std::string Text;
  TPolyFaceCoordinates Vertices;
  TPolyFaceData Faces;
};

class TRecordingScene : public TNullScene {
 public:
  std::vector<TSceneCall> Calls;

  // These overrides do not go on to Drawn(), so a derived class that counts there misses them.
  void AddLine(float x1, float y1, float z1, float x2, float y2, float z2, const TMatrix4f& m,
               const std::string& l) override {
    Calls.push_back({"Line", l, m, {x1, y1, z1, x2, y2, z2}, {}, {}, {}});
  }
  void AddCircle(const TMatrix4f& m, const std::string& l) override { Calls.push_back({"Circle", l, m, {}, {}, {}, {}}); }
  void AddEllipse(float a, float b, const TMatrix4f& m, const std::string& l) override {
    Calls.push_back({"Ellipse", l, m, {a, b}, {}, {}, {}});
  }
  void AddArc(float a, float b, const TMatrix4f& m, const std::string& l) override {
    Calls.push_back({"Arc", l, m, {a, b}, {}, {}, {}});
  }
  void AddPoint(float x, float y, float z, const TMatrix4f& m, const std::string& l) override {
    Calls.push_back({"Point", l, m, {x, y, z}, {}, {}, {}});
  }
  void AddText(const std::string& t, float s, float a, float r, const TMatrix4f& m, const std::string& l) override {
    Calls.push_back({"Text", l, m, {s, a, r}, t, {}, {}});
  }
  void AddFace(const TqvoPoint& p1, const TqvoPoint& p2, const TqvoPoint& p3, const TqvoPoint& p4,
               const TMatrix4f& m, const std::string& l) override {
    Calls.push_back({"Face", l, m, {p1.x, p1.y, p1.z, p1.w, p2.x, p2.y, p2.z, p2.w, p3.x, p3.y, p3.z, p3.w, p4.x, p4.y,
                                    p4.z, p4.w},
                     {}, {}, {}});
  }
  void AddFaces(const TPolyFaceCoordinates& v, const TPolyFaceData& f, const TMatrix4f& m,
                const std::string& l) override {
    Calls.push_back({"Faces", l, m, {}, {}, v, f});
  }

  std::vector<std::string> Ops() const {
    std::vector<std::string> r;
    for (const auto& c : Calls) r.push_back(c.Op);
    return r;
  }
};

// p x M for a row vector with w = 1.
inline std::array<float, 3> Transform(const TMatrix4f& m, float x, float y, float z) {
  // The shift is in row 3: with an identity upper part and a last row of 10, 20, 30 the point (1,
  // 2, 3) becomes (11, 22, 33).
  std::array<float, 3> r{};
  for (int j = 0; j < 3; ++j) r[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
  return r;
}

}  // namespace kelmoria::cadkern::testing
