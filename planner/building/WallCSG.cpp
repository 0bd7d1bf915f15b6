/*
 * Cuts bodies out of solids with CGAL's corefinement. ToMesh turns a triangle list into a checked
 * closed mesh, SubtractSolids unites the cutters once and takes the union from each solid, and
 * FromMesh turns the outcome back into points and triangles. SignedVolume works on the plain lists
 * without CGAL.
 */
#include "WallCSG.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

#include "Translation.h"

namespace kelmoria {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// A closed, self-intersection-free mesh bounding a volume, else false.
bool ToMesh(const TSolidMesh& Solid, Mesh& Out) {
  std::vector<Kernel::Point_3> points;
  points.reserve(Solid.Points.size());
  for (const auto& p : Solid.Points) points.emplace_back(p[0], p[1], p[2]);
  std::vector<std::vector<std::size_t>> polygons;
  polygons.reserve(Solid.Triangles.size());
  for (const auto& t : Solid.Triangles) {
    bool inside = true;
    // A triangle with an index out of range is dropped here; the gap it leaves normally shows up
    // in the closedness test below.
    for (int i : t) inside = inside && i >= 0 && static_cast<std::size_t>(i) < points.size();
    if (inside) polygons.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])});
  }
  // Merges points at equal coordinates, so that triangles listed with corners of their own become
  // neighbours. The soup test must then pass before the conversion, which requires it; 4 faces are
  // the least a closed body can have, a tetrahedron.
  PMP::repair_polygon_soup(points, polygons);
  if (polygons.size() < 4 || !PMP::is_polygon_soup_a_polygon_mesh(polygons)) return false;
  PMP::polygon_soup_to_polygon_mesh(points, polygons, Out);
  if (!CGAL::is_closed(Out)) return false;
  PMP::remove_degenerate_faces(Out);
  Out.collect_garbage();
  // Removing degenerate faces may have changed the mesh, so closedness is tested again. An
  // inward-facing body has a negative volume and is refused by the return below.
  if (Out.number_of_faces() < 4 || !CGAL::is_closed(Out) || PMP::does_self_intersect(Out)) return false;
  // Closed and free of self-intersections: the volume's sign tells the
  // orientation (the bodies are single shells).
  return PMP::volume(Out) > 0;
}

void FromMesh(Mesh& M, TSolidMesh& Out) {
  if (!CGAL::is_triangle_mesh(M)) PMP::triangulate_faces(M);
  // Compacts the vertex indices so that idx() equals the position in Out.Points; with removed
  // vertices still in between, the triangles would name wrong points.
  M.collect_garbage();
  Out.Points.clear();
  Out.Triangles.clear();
  Out.Points.reserve(M.number_of_vertices());
  for (auto v : M.vertices()) {
    const auto& p = M.point(v);
    Out.Points.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
  }
  for (auto f : M.faces()) {
    std::array<int, 3> t{};
    int k = 0;
    for (auto v : CGAL::vertices_around_face(M.halfedge(f), M))
      if (k < 3) t[static_cast<std::size_t>(k++)] = static_cast<int>(v.idx());
    if (k == 3) Out.Triangles.push_back(t);
  }
}

}  // namespace

bool SubtractSolids(const std::vector<TSolidMesh>& Solids, const std::vector<TSolidMesh>& Cutters, std::vector<TSolidMesh>& Results,
                    std::vector<std::string>& Errors) {
  // Both lists get one entry per solid. A cutter that fails puts its message in every entry and
  // ends the call with empty results; a solid that fails marks its own entry and the others go on.
  Results.assign(Solids.size(), {});
  Errors.assign(Solids.size(), {});
  const auto failAll = [&](const std::string& e) {
    for (auto& x : Errors) x = e;
    return false;
  };
  Mesh cut;
  bool haveCut = false;
  for (const auto& c : Cutters) {
    Mesh body;
    if (!ToMesh(c, body)) return failAll(_("Der Schnittkörper eines Wandelements ist nicht geschlossen."));
    if (!haveCut) {
      cut = std::move(body);
      haveCut = true;
      continue;
    }
    Mesh united;
    bool done = false;
    try {
      // Corefinement reports failure by returning false or by throwing; both end in the same
      // message.
      done = PMP::corefine_and_compute_union(cut, body, united);
    } catch (const std::exception&) {
      done = false;
    }
    if (!done) return failAll(_("Die Schnittkörper der Wandelemente lassen sich nicht vereinigen."));
    cut = std::move(united);
  }
  bool all = true;
  for (std::size_t i = 0; i < Solids.size(); ++i) {
    Mesh solid;
    if (!ToMesh(Solids[i], solid)) {
      Errors[i] = _("Der Wandkörper ist nicht geschlossen.");
      all = false;
      continue;
    }
    // Without cutters the solid still passes through ToMesh, so its points and triangles may come
    // back renumbered.
    if (!haveCut) {
      FromMesh(solid, Results[i]);
      continue;
    }
    // Corefinement changes both operands: each solid gets its own copy.
    Mesh k = cut, out;
    bool done = false;
    try {
      done = PMP::corefine_and_compute_difference(solid, k, out);
    } catch (const std::exception&) {
      done = false;
    }
    if (!done) {
      Errors[i] = _("Die Öffnungen lassen sich nicht aus der Wand schneiden.");
      all = false;
      continue;
    }
    FromMesh(out, Results[i]);
  }
  return all;
}

bool SubtractSolids(const TSolidMesh& Solid, const std::vector<TSolidMesh>& Cutters, TSolidMesh& Result, std::string& Error) {
  std::vector<TSolidMesh> results;
  std::vector<std::string> errors;
  const bool ok = SubtractSolids(std::vector<TSolidMesh>{Solid}, Cutters, results, errors);
  // The list holds exactly one entry even on failure, so front() is valid; Result is then empty.
  Result = std::move(results.front());
  Error = errors.front();
  return ok;
}

double SignedVolume(const TSolidMesh& Mesh) {
  double v = 0;
  const auto n = Mesh.Points.size();
  for (const auto& t : Mesh.Triangles) {
    if (t[0] < 0 || t[1] < 0 || t[2] < 0 || static_cast<std::size_t>(t[0]) >= n || static_cast<std::size_t>(t[1]) >= n ||
        static_cast<std::size_t>(t[2]) >= n)
      continue;
    const auto& a = Mesh.Points[static_cast<std::size_t>(t[0])];
    const auto& b = Mesh.Points[static_cast<std::size_t>(t[1])];
    const auto& c = Mesh.Points[static_cast<std::size_t>(t[2])];
    // Six times the signed volume of the tetrahedron from the origin to the triangle. For the
    // corner tetrahedron with unit edges on the axes, three faces contain the origin and add 0,
    // the fourth adds 1, giving 1/6. The sum is a volume only for a closed mesh, positive when its
    // faces point outward.
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6;
}

}  // namespace kelmoria
