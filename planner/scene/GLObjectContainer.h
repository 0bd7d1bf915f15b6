#pragma once
// Placed objects: the container with its scene-wide id, layer and group
// flags, and the root of all placed objects. Placed classes of other parts
// (graphics, texts) register their XML type name here.

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "GLObjectGeometry.h"
#include "GLXMLObjects.h"
#include "SceneXMLOut.h"
#include "filesloadsave.h"

class QPainter;

namespace kelmoria {

class TGLSceneManager;
class TGLqvoScene;

// While on, a container gives its id back when it is destroyed.
extern bool ReleaseIDOnDestroy;
// While on, a container assigned from another takes a fresh id; the undo
// snapshots switch it off while they copy objects.
extern bool NewIDOnAssign;
// Set by the print dialogs: the plan print draws only selected objects.
extern bool PrintOnlySelected;
// Set by the photo export while "nur selektierte Objekte exportieren" is
// on: the objects it exports; nullptr exports all.
extern const std::vector<gl::TGLBaseSceneObject*>* POVExportSelection;

class TGLObjectContainer : public TGLDummyCube {
 public:
  // Takes the manager's active layer and a fresh id.
  explicit TGLObjectContainer(TGLSceneManager* Manager);
  ~TGLObjectContainer() override;
  const char* ClassName() const override { return "TGLObjectContainer"; }
  TGLObjectContainer(const TGLObjectContainer&) = delete;
  // A new container of the manager assigned from this one.
  std::unique_ptr<TGLBaseSceneObject> Clone() const override;
  // Transform and copies of the children, then layer, id (fresh while
  // NewIDOnAssign, else the source's), OrgID and the flags.
  void Assign(const TGLBaseSceneObject& Source) override;

  bool IsGroup = false;
  bool IsGrouped = false;
  int Layer = 1;
  int ID() const { return id_; }
  int OldID() const { return oldId_; }
  // Releases the current id and registers the new one; a taken id is
  // replaced by the highest id + 1. An id below 1 only releases.
  void SetID(int Value);
  // Gives the id back and takes a fresh one; OldID stays.
  void RenewID();
  void SetLayer(int Value);
  TGLSceneManager* SceneManager() const { return manager_; }
  // Re-points this subtree to another manager (when a loaded document is
  // taken over); ids are not touched.
  void SetSceneManager(TGLSceneManager* Manager);
  // Registers the ids of this container and its child containers.
  void RegisterIDs();

  virtual void SaveToXML(TXMLOut Parent) const;
  virtual void LoadFromXML(pugi::xml_node Node);

  // Id of the object this one was last assigned from.
  int OrgID() const { return orgId_; }
  // Faces drawn inverted: the parent's flag XOR a mirroring own scale.
  bool NegateNormals = false;
  // Before each draw: a group shows its members when layer 0 or its own
  // layer is visible or it is a group member itself; NegateNormals is
  // recomputed. True when the own scale mirrors.
  virtual bool UpdateVisibility();
  // Its layer and layer 0 are hidden and it is no group member (members
  // follow their group).
  bool HiddenByLayer() const;
  // Marks every material proxy below with the library material
  // "EditMaterial" (on) and gives each its own back (off).
  virtual void SetEditMaterial(bool On);
  // The box of the child proxies and containers (unscaled, in this
  // container's frame); the zero box when none counts.
  virtual void ContainerBounds(gl::TAffineVector& Min, gl::TAffineVector& Max) const;
  // The eight corners of the box times the own scale.
  std::array<gl::TAffineVector, 8> BoundingBox() const;
  // The size: the box times the own scale.
  virtual gl::TAffineVector GetDimensions() const;
  // Rescales to the size; zero components count as 1 mm.
  void SetDimensions(gl::TAffineVector Target);
  // Onto the plan print: the children in ascending height.
  virtual void Draw2D(QPainter& Canvas);
  // Ray-tracer text: the visible child containers and the proxies as one
  // object or union with this container's matrix. Texts are not exported.
  virtual void ExportPOVRay(std::vector<std::string>& Lines);
  // X3D: a Transform of this container holding its children's nodes.
  virtual void ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder);

 protected:
  // The keys every container writes: id, layer, isgroup, transform.
  TXMLOut SaveContainerKeys(TXMLOut Parent, const char* Type) const;
  void LoadContainerKeys(pugi::xml_node Node);
  // The same, and the first child of each of the class's own names, found
  // in the same walk over the children.
  template <std::size_t N>
  std::array<pugi::xml_node, N> LoadContainerKeys(pugi::xml_node Node, const std::array<std::string_view, N>& Names) {
    std::array<std::string_view, ContainerKeyNames.size() + N> all{};
    std::copy(ContainerKeyNames.begin(), ContainerKeyNames.end(), all.begin());
    std::copy(Names.begin(), Names.end(), all.begin() + ContainerKeyNames.size());
    // Split by a copy of the bits: a node's own constructor is a library call.
    struct TFound {
      std::array<pugi::xml_node, ContainerKeyNames.size()> keys;
      std::array<pugi::xml_node, N> own;
    };
    const auto found = std::bit_cast<TFound>(FirstChildren(Node, all));
    ReadContainerKeys(found.keys);
    return found.own;
  }
  void LoadChildObjects(pugi::xml_node Node);

 private:
  static constexpr std::array<std::string_view, 8> ContainerKeyNames{"id", "layer", "isgroup", "position", "rotation", "up", "direction", "scale"};
  void ReadContainerKeys(const std::array<pugi::xml_node, ContainerKeyNames.size()>& Found);

  TGLSceneManager* manager_;
  int id_ = 0;
  int oldId_ = 0;
  int orgId_ = 0;
};

// Tells every dimension line of the manager that the object and all below
// it are gone.
void RemoveDimensionsOf(TGLSceneManager& Manager, const gl::TGLBaseSceneObject& Object);

// -1 when b's centre lies higher than a's, 0 when level, 1 otherwise
// (the centre of each one's box in absolute coordinates).
int CompareByAbsoluteY(const gl::TGLBaseSceneObject* A, const gl::TGLBaseSceneObject* B);
// The y of the object's bounding-box centre in world coordinates.
float AbsoluteCentreY(const gl::TGLBaseSceneObject* o);
// In rising order of that y, each object's bounds worked out once.
template <class T>
void SortByAbsoluteY(std::vector<T*>& objects) {
  std::vector<std::pair<float, T*>> keyed;
  keyed.reserve(objects.size());
  for (T* o : objects) keyed.emplace_back(AbsoluteCentreY(o), o);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) objects[i] = keyed[i].second;
}
// Whether the interactor of the object's scene has it selected (its
// scene's IsObjectSelected); false without a scene or an interactor.
bool IsObjectSelected(const TGLObjectContainer& Object);

// Creates the placed object for an XML type; other parts register theirs
// ("TMyGLGraphic", "TGLText"). Objects of a type no class is registered
// for are kept as read (TGLKeptObject), so a round trip loses nothing.
using TPlacedObjectCreator = std::function<std::unique_ptr<TGLObjectContainer>(TGLSceneManager&)>;
// Without Replace a class already registered for the type stays (the
// stand-ins of tests before the real classes).
void RegisterPlacedObjectClass(const std::string& Type, TPlacedObjectCreator Creator, bool Replace = true);
// The graphic and the text label (once).
void RegisterPlacedClasses();
std::unique_ptr<TGLObjectContainer> CreatePlacedObject(std::string_view Type, TGLSceneManager& Manager);

// Notes a type no class is registered for: one log line per type while a
// scope is open (one document read), else one per call.
void NoteUnknownObjectType(const std::string& Type);
class TUnknownTypeScope {
 public:
  explicit TUnknownTypeScope(bool Log = true);
  ~TUnknownTypeScope();
  TUnknownTypeScope(const TUnknownTypeScope&) = delete;
  TUnknownTypeScope& operator=(const TUnknownTypeScope&) = delete;

 private:
  friend void NoteUnknownObjectType(const std::string& Type);
  bool log_;
  std::vector<std::string> seen_;
  TUnknownTypeScope* outer_;
};

// A placed object of an unknown type: its element is written back as read,
// with only its name and id as the scene gives them now.
class TGLKeptObject : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  const char* ClassName() const override { return type_.c_str(); }
  std::unique_ptr<TGLBaseSceneObject> Clone() const override;
  void SaveToXML(TXMLOut Parent) const override;
  void LoadFromXML(pugi::xml_node Node) override;

 private:
  std::string type_;
  pugi::xml_document kept_;
};

// The names below the root of placed objects while a document is read, so
// making a loaded name unique costs one look-up instead of a walk of the
// whole tree. Only the reader changes the tree meanwhile, and every name it
// gives goes through the index. The objects read one after the other under
// the root are entered only once a name is looked up: a document without
// groups never fills the index.
class TNameIndex {
 public:
  bool Active() const { return depth_ > 0; }
  // Nested calls share the outer index.
  void Begin(const TGLBaseSceneObject& Root);
  void End();
  bool Contains(const std::string& Name) {
    Enter();
    return names_.count(Name) != 0;
  }
  void Add(const std::string& Name) { names_.insert(Name); }
  // The object's name and those of everything below it.
  void AddSubtree(const TGLBaseSceneObject& Object);
  // An object read under the root: its name before its reader runs, then
  // the object read (its name, which the reader may have changed, and
  // everything below it).
  void Reading(const std::string& Name);
  void Read(const TGLBaseSceneObject& Object);

 private:
  void Enter();

  std::unordered_set<std::string> names_;
  bool entered_ = true;  // nothing waits
  std::vector<const TGLBaseSceneObject*> read_;
  std::vector<std::string> renamed_;  // names of read_ before their readers changed them
  std::string reading_;
  bool isReading_ = false;
  int depth_ = 0;
};

class TMyGLGraphic;
class TGLText;

// Takes the group's transform into a member: the member's matrix
// composed with the group's, its scale the product per axis.
void TakeGroupTransform(const gl::TGLBaseSceneObject& Group, gl::TGLBaseSceneObject& Member);
// The child's transform in its parent's parent frame (identity when the
// child is not the parent's); the child keeps the composed transform.
gl::TMatrix GetRelativeMatrix(gl::TGLBaseSceneObject* Parent, gl::TGLBaseSceneObject* Child);

class TGLqvoScene : public TGLDummyCube {
 public:
  explicit TGLqvoScene(TGLSceneManager* Manager);
  const char* ClassName() const override { return "TGLqvoScene"; }
  bool Render2D = false;
  bool Render2Din3D = false;
  int Lines3DWidth = 1;

  void ClearObjects() { DeleteChildren(); }
  TMyGLGraphic* AddGraphic(TGLBaseSceneObject* Parent);
  TGLObjectContainer* AddGroup(TGLBaseSceneObject* Parent);
  // A label of the non-empty lines; nullptr for none. In an orthogonal
  // view it becomes the object being placed and the selection.
  TGLText* AddText(const std::vector<std::string>& Lines);
  TGLObjectContainer* FindContainerByID(int ID) const { return FindByID(ID); }
  int GetFreeID();

  // The interactor's temporary group becomes a real one, or the selection
  // goes into a new group; a single selected container is returned as is.
  TGLObjectContainer* GroupSelected();
  // Two or more objects go into a new group at their box's minimum corner.
  TGLObjectContainer* GroupObjects(const std::vector<gl::TGLBaseSceneObject*>& List);
  // The members go to the group's parent keeping where they are; the group
  // is freed. Without a group the single selected group is taken.
  bool UnGroup(TGLObjectContainer* Group);
  void MoveIntoGroup(TGLObjectContainer* Group, gl::TGLBaseSceneObject* Object, bool Recentre);
  void MoveToParent(TGLObjectContainer* Group, gl::TGLBaseSceneObject* Object);

  // Frees the graphic's proxies (plan, then body; last to first, their
  // own sub-proxies first) left without block and parts; true when none
  // is left.
  static bool ReleaseGraphicBlocks(TMyGLGraphic& Graphic);

  void SetAllRender3DLines(bool Value);
  void SetAllRender3DMeshes(bool Value);
  void SetAllRender3DWhite(bool Value);
  void SetLines3DWidth(int Width);
  void SetRenderMode2D(int Width, TColor Colour);

  // A name not used by any object below the root: "_1", "_2" ... appended
  // to the previous try while the name is taken. While the name index is
  // active the name is entered into it.
  std::string UniqueName(const std::string& Name);
  TNameIndex Names;
  // Opens the name index for the lifetime of the guard.
  class TIndexedLoad {
   public:
    explicit TIndexedLoad(TGLqvoScene& Scene) : scene_(Scene) { scene_.Names.Begin(scene_); }
    ~TIndexedLoad() { scene_.Names.End(); }
    TIndexedLoad(const TIndexedLoad&) = delete;
    TIndexedLoad& operator=(const TIndexedLoad&) = delete;

   private:
    TGLqvoScene& scene_;
  };
  int CountObjects() const;
  TGLObjectContainer* FindByID(int ID) const;
  // Union of the children's boxes in the root's frame; false when empty.
  bool ObjectBounds(gl::TAffineVector& Min, gl::TAffineVector& Max) const;

  void SaveToXML(TXMLOut Node) const;
  void LoadFromXML(pugi::xml_node Section);
  void SaveBlockXML(const std::vector<TGLObjectContainer*>& Objects, TXMLOut Node) const;
  // Fresh ids for every loaded object (old and new at the same index); a
  // single object stays as it is, several go into a new group.
  TGLObjectContainer* LoadBlockXML(pugi::xml_node Section, std::vector<int>& OldIDs, std::vector<int>& NewIDs);
  // The placed objects of an older text file: graphics of the three kinds,
  // then the labels. With Renumber every object read takes a fresh id
  // (old and new at the same index); with Attach they are grouped (one
  // stays alone), selected and handed to the mouse. Unreadable objects
  // are counted in Skipped. Result: the grouped object or nullptr.
  TGLObjectContainer* LoadLegacyObjects(const TLegacyLines& Lines, std::vector<int>& OldIDs, bool Attach, bool Renumber,
                                        std::vector<int>& NewIDs, int* Skipped = nullptr);
  int ReadLegacyGraphics(const std::string& Kind, const TLegacyLines& Lines, std::vector<gl::TGLBaseSceneObject*>& Collected);
  // False when a value does not read; the labels read before stay.
  bool ReadLegacyTexts(const TLegacyLines& Lines, std::vector<gl::TGLBaseSceneObject*>& Collected);
  // Onto the plan print in ascending height.
  void Draw2D(QPainter& Canvas);
  // Ray-tracer text and X3D of the placed objects on visible layers (the
  // photo export's selection only, when it has one); texts are left out.
  void ExportPOVRay(std::vector<std::string>& Lines);
  void ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder);
  void SetSceneManager(TGLSceneManager* Manager);
  TGLSceneManager* SceneManager() const { return manager_; }

 private:
  TGLObjectContainer* NewGroupOf(const std::vector<gl::TGLBaseSceneObject*>& List);
  void AlignWithoutPlan(TGLObjectContainer& Group);
  template <class F>
  void ForAllGraphics(F f);

  TGLSceneManager* manager_;
};

}  // namespace kelmoria
