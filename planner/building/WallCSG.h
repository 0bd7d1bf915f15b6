#pragma once
// Boolean operations on closed triangle meshes for the wall openings:
// CGAL corefinement on meshes whose triangles face outwards.

#include <array>
#include <string>
#include <vector>

namespace kelmoria {

struct TSolidMesh {
  std::vector<std::array<double, 3>> Points;
  std::vector<std::array<int, 3>> Triangles;
};

// The solid with the union of the cutters removed. Equal points of the
// input are merged and degenerate triangles dropped first. False with a
// reason when an operand does not bound a volume or the operation fails;
// Result is then left empty.
bool SubtractSolids(const TSolidMesh& Solid, const std::vector<TSolidMesh>& Cutters, TSolidMesh& Result, std::string& Error);
// The same for several solids with one union of the cutters. Results[i]
// and Errors[i] belong to Solids[i]; true when every cut succeeded.
bool SubtractSolids(const std::vector<TSolidMesh>& Solids, const std::vector<TSolidMesh>& Cutters, std::vector<TSolidMesh>& Results,
                    std::vector<std::string>& Errors);

// Enclosed volume (positive for outward triangles).
double SignedVolume(const TSolidMesh& Mesh);

}  // namespace kelmoria
