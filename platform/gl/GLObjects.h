#pragma once
// The concrete scene objects: plane, cube, sphere, lines, free-form mesh,
// direct-OpenGL node, camera, light source, XYZ grid and sky dome.

#include <functional>
#include <string>
#include <vector>

#include "GLScene.h"

namespace kelmoria::gl {

// Rectangle in the local x-y plane, centred, normal +z.
class TGLPlane : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLPlane"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float Width = 1, Height = 1;
  float XTiles = 1, YTiles = 1;
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

enum TCubePart { cpTop = 1, cpBottom = 2, cpFront = 4, cpBack = 8, cpLeft = 16, cpRight = 32, cpAll = 63 };
enum class TNormalDirection { ndInside, ndOutside };

// Box centred on the origin: width along x, height along y, depth along z.
class TGLCube : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLCube"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float CubeWidth = 1, CubeHeight = 1, CubeDepth = 1;
  int Parts = cpAll;  // TCubePart bits
  TNormalDirection NormalDirection = TNormalDirection::ndOutside;
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

enum class TCapType { ctNone, ctCenter, ctFlat };

class TGLSphere : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLSphere"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float Radius = 0.5f;
  int Slices = 16, Stacks = 16;
  // Latitudes and longitudes in degrees.
  float Top = 90, Bottom = -90, Start = 0, Stop = 360;
  TCapType TopCap = TCapType::ctNone, BottomCap = TCapType::ctNone;
  TNormalDirection NormalDirection = TNormalDirection::ndOutside;
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

enum TCylinderPart { cySides = 1, cyBottom = 2, cyTop = 4 };
enum class TCylinderAlignment { caCenter, caTop, caBottom };

class TGLCylinder : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLCylinder"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float BottomRadius = 0.5f, TopRadius = 0.5f, Height = 1;
  int Slices = 16, Stacks = 4, Loops = 1;
  int Parts = cySides | cyBottom | cyTop;
  TCylinderAlignment Alignment = TCylinderAlignment::caCenter;
  TNormalDirection NormalDirection = TNormalDirection::ndOutside;
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

enum TConePart { coSides = 1, coBottom = 2 };

class TGLCone : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLCone"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float BottomRadius = 0.5f, Height = 1;
  int Slices = 16, Stacks = 4, Loops = 1;
  int Parts = coSides | coBottom;
  TNormalDirection NormalDirection = TNormalDirection::ndOutside;
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

enum class TLineSplineMode { lsmLines, lsmCubicSpline, lsmBezierSpline, lsmNURBSCurve, lsmSegments, lsmLoop };
enum class TLineNodesAspect { lnaInvisible, lnaAxes, lnaCube, lnaDodecahedron };

struct TGLLinesNode {
  TAffineVector Point{0, 0, 0};
  TVector Color{1, 1, 1, 1};
};

// Polyline through its nodes; in segment mode each pair of nodes is one
// segment. With Division above 1 the spline modes are evaluated between
// the nodes (cubic spline, Bezier, NURBS with order and knots).
class TGLLines : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLLines"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  std::vector<TGLLinesNode> Nodes;
  float LineWidth = 2;
  TVector LineColor{1, 1, 1, 1};
  TLineSplineMode SplineMode = TLineSplineMode::lsmLines;
  TLineNodesAspect NodesAspect = TLineNodesAspect::lnaAxes;
  float NodeSize = 1;
  int Division = 10;
  bool UseNodeColorForLines = false;
  int NURBSOrder = 0;
  std::vector<float> NURBSKnots;
  void AddNode(float x, float y, float z) { Nodes.push_back({{x, y, z}, LineColor}); }
  void AddNode(const TAffineVector& p) { Nodes.push_back({p, LineColor}); }
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

// ---- meshes

enum class TFaceGroupMeshMode { fgmmTriangles, fgmmTriangleStrip, fgmmTriangleFan, fgmmQuads };

// Indexed faces with a vertex, a normal and a texture-coordinate index list.
struct TFGVertexNormalTexIndexList {
  TFaceGroupMeshMode Mode = TFaceGroupMeshMode::fgmmTriangles;
  std::vector<int> VertexIndices;
  std::vector<int> NormalIndices;
  std::vector<int> TexCoordIndices;
  std::string MaterialName;
};

enum class TMeshObjectMode { momTriangles, momTriangleStrip, momFaceGroups };

struct TVertexBoneWeight {
  int BoneID = 0;
  float Weight = 1;
};

struct TMeshObject {
  std::string Name;
  TMeshObjectMode Mode = TMeshObjectMode::momFaceGroups;
  std::vector<TAffineVector> Vertices;
  std::vector<TAffineVector> Normals;
  std::vector<TAffineVector> TexCoords;
  std::vector<std::unique_ptr<TFGVertexNormalTexIndexList>> FaceGroups;
  // Per vertex, empty unless the mesh is skinned.
  std::vector<std::vector<TVertexBoneWeight>> VerticesBonesWeights;
  // The vertices (and normals, where there is one per vertex) in the
  // frame of each vertex's first bone, made by PrepareBoneRelative.
  std::vector<TAffineVector> BoneRelativeVertices, BoneRelativeNormals;
  // The normals point against the triangles' winding, kept as they are:
  // the views light the faces from the normals' side all the same.
  bool NormalsAgainstWinding = false;
  void PrepareBoneRelative(const struct TSkeleton& Skeleton);
  TFGVertexNormalTexIndexList* AddFaceGroup() {
    FaceGroups.push_back(std::make_unique<TFGVertexNormalTexIndexList>());
    return FaceGroups.back().get();
  }
};

struct TSkeletonFrame {
  std::vector<TAffineVector> Position;
  std::vector<TAffineVector> Rotation;
};

struct TSkeletonBone {
  int BoneID = 0;
  std::string Name;
  // Its place in the current frame: turned by the frame's rotation (about
  // x, then y, then z, radians) and moved to its position.
  TMatrix GlobalMatrix = IdentityMatrix();
};

struct TSkeleton {
  std::vector<TSkeletonFrame> Frames;
  std::vector<TSkeletonBone> RootBones;
  void Clear() {
    Frames.clear();
    RootBones.clear();
  }
  // The root bones' matrices from the first frame.
  void PrepareGlobalMatrices();
  // The matrix of a bone by its id; the identity for an unknown one.
  TMatrix BoneMatrix(int BoneID) const;
};

class TGLFreeForm : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLFreeForm"; }
  TGLFreeForm() = default;
  // The meshes are copied deeply.
  TGLFreeForm(const TGLFreeForm& Other);
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  std::vector<std::unique_ptr<TMeshObject>> MeshObjects;
  TSkeleton Skeleton;
  // Off: the mesh is drawn with the object's material.
  bool UseMeshMaterials = true;
  TMeshObject* AddMeshObject() {
    MeshObjects.push_back(std::make_unique<TMeshObject>());
    return MeshObjects.back().get();
  }
  bool LocalBounds(TAffineVector& min, TAffineVector& max) const override;
};

// Where a mesh is seen from, for its outline: a point (omni) or a
// direction (parallel).
struct TGLSilhouetteParameters {
  TAffineVector SeenFrom{0, 0, 0};
  TAffineVector LightDirection{0, 0, -1};
  bool Omni = true;
  bool CappingRequired = false;
};

// Outline edges as pairs of vertex indices, each in the winding of its
// facing triangle; with capping the facing triangles as index triples.
struct TGLSilhouette {
  std::vector<TAffineVector> Vertices;
  std::vector<int> Indices;
  std::vector<int> CapIndices;
};

// The edges between a facing and a turned-away triangle of the mesh, and
// open edges of facing triangles (triangle face groups of every mesh
// object; indices into the concatenated vertex lists).
TGLSilhouette MeshSilhouette(const TGLFreeForm& Mesh, const TGLSilhouetteParameters& Parameters);

// Calls its render step with the current transform when drawn.
class TGLDirectOpenGL : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLDirectOpenGL"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  std::function<void(TGLRenderContext&)> OnRender;
};

// ---- camera and lights

enum class TGLCameraStyle { csPerspective, csOrthogonal, cs2D, csCustom };

class TGLCamera : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLCamera"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  TGLCameraStyle CameraStyle = TGLCameraStyle::csPerspective;
  float FocalLength = 50;
  float DepthOfView = 100;
  float NearPlaneBias = 1;
  float SceneScale = 1;
  TGLBaseSceneObject* TargetObject = nullptr;
  struct TPerspective {
    float FieldOfView, Near, Far;  // vertical field of view in degrees
  };
  // Projection of a custom camera for a viewport size. Without it a
  // custom camera projects as a perspective one.
  std::function<TPerspective(int width, int height)> OnCustomPerspective;
  // Perspective cameras: vertical field of view from the focal length
  // (a 35 mm film frame, 24 mm high).
  float FieldOfView() const;
  // Orthogonal cameras: half the height of the view in scene units; a
  // larger scene scale or focal length zooms in.
  float OrthoHalfHeight() const;
};

enum class TLightStyle { lsSpot, lsOmni, lsParallel };

class TGLLightSource : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLLightSource"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  TVector Ambient{0, 0, 0, 1};
  TVector Diffuse{1, 1, 1, 1};
  TVector Specular{0, 0, 0, 1};
  bool Shining = true;
  TLightStyle LightStyle = TLightStyle::lsSpot;
  TAffineVector SpotDirection{0, 0, -1};
  float SpotCutOff = 180, SpotExponent = 0;
  float ConstAttenuation = 1, LinearAttenuation = 0, QuadraticAttenuation = 0;
};

struct TGLSamplingScale {
  float Min = 0, Max = 10, Step = 1;
};

enum class TGLGridPart { gpX = 1, gpY = 2, gpZ = 4 };

// Lines along x at each y sample and along y at each x sample, in the
// local x-y plane (parts gpX and gpY).
class TGLXYZGrid : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLXYZGrid"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  TVector LineColor{0.5f, 0.5f, 0.5f, 1};
  TGLSamplingScale XSamplingScale, YSamplingScale, ZSamplingScale;
  int Parts = static_cast<int>(TGLGridPart::gpX) | static_cast<int>(TGLGridPart::gpY);
  bool ShowAxes = false;
};

// An extruded line of text; drawn by the label code of its owner.
class TGLSpaceText : public TGLCustomSceneObject {
 public:
  const char* ClassName() const override { return "TGLSpaceText"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  std::string Text;
  std::string FontName = "Arial";
  float AllowedDeviation = 1;
  float Extrusion = 0;
};

class TGLEarthSkyDome : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLEarthSkyDome"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float Turbidity = 15, SunElevation = 75;
  TVector HazeColor{0.9f, 0.95f, 1, 1};
  TVector DeepColor{0, 0.2f, 0.5f, 1};
};

// Box of an object's subtree in the coordinates of `frame` (one of its
// ancestors or itself); false when nothing in it has geometry.
bool SubtreeBounds(const TGLBaseSceneObject& object, const TGLBaseSceneObject* frame, TAffineVector& min, TAffineVector& max);

}  // namespace kelmoria::gl
