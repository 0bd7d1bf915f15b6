#pragma once
// The polyline of blocks, outlines and imported drawings: nodes stored
// once, joined as the node index list says (pairs in segment mode, the
// drawing order in the spline modes). The renderer evaluates the splines;
// the model keeps only the control points.

#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class TGLLinesEx : public gl::TGLLines {
 public:
  const char* ClassName() const override { return "TGLLinesEx"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  std::vector<int> NodeIndices;
  // Hidden with the line parts of a proxy unless false (not stored).
  bool ShowWithLines = true;

  // The index of a node at exactly this point (added when there is none),
  // appended to NodeIndices; the search runs from the first node.
  int AddNodeUnique(const gl::TAffineVector& Point);
  // The same for a homogeneous point, searched from the last node with all
  // four components compared (the fourth is kept in the node's colour
  // alpha slot of the point list).
  int AddNodeUnique(const gl::TVector& Point);
  // Nodes closer than the tolerance merge; segments whose ends fell
  // together are removed from NodeIndices.
  void WeldNodes(float Tolerance);
  // Nodes, indices and line settings of another polyline, then the
  // transform and copies of the children.
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  // Points within the tolerance of an earlier kept point merge into it,
  // the kept point becoming the average of its group. Map: old -> new.
  static void WeldPoints(std::vector<gl::TAffineVector>& Points, float Tolerance, std::vector<int>& Map);

 private:
  std::vector<float> w_;  // fourth components of nodes added as vectors
};

}  // namespace kelmoria
