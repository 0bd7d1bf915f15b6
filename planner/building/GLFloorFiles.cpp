/*
 * Writes floors with their walls, rooms and dimensions to XML and reads them back, either as a
 * section of the scene document or as a compressed file of their own. Both ways share
 * SaveFloorToXML and LoadFloorFromXML, which hand each wall to the wall functions. The
 * wall-element files in use are stored beside the floors and are read first, because the walls
 * look up their elements' templates among them. Walls and rooms refer to nodes by their index in
 * the floor's node list, so that list is checked and filled before they are built. Faulty input
 * surfaces as EFloorFileError, while an unreadable wall-element file is only reported.
 * RegisterFloorFiles connects all this to the room manager through a set of callbacks.
 */
#include "GLFloorFiles.h"
#include "LegacyWalls.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "CompressedXML.h"
#include "FileReplace.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWallElement.h"
#include "GLXMLObjects.h"
#include "PlannerSceneSlots.h"
#include "Streams.h"
#include "Translation.h"
#include "WallElementLibrary.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

namespace {
// A wall-element file the document carries that cannot be read is named
// to the user; the walls are read all the same.
void ReportWallElementErrors(const std::vector<std::string>& Errors) {
  // An empty list shows nothing. Otherwise all entries go into one message, one per line, and
  // without a registered handler they are dropped silently.
  if (Errors.empty()) return;
  std::string text = _("Wandelement-Dateien der Planung konnten nicht gelesen werden:");
  for (const auto& e : Errors) text += "\n" + e;
  if (const auto& message = PlannerSceneSlots().SceneErrorMessage) message(text);
}
}  // namespace

using namespace gl;

namespace {

constexpr const char* cFloorFileType = "Kelmoria floor";

// Being noreturn, it lets RequiredInt end without a return value and keeps the switch in
// ReadFloorFile from running on into the next case.
[[noreturn]] void Fail(const std::string& Reason) { throw EFloorFileError(Reason); }

// A missing child reads as an empty text, not as null, and v starts out as zeros.
TXMLVector4 ReadVector4(pugi::xml_node Node, const char* Key) {
  TXMLVector4 v{};
  XMLStrToVector4(Node.child(Key).text().get(), v);
  return v;
}

// Compares the text exactly, upper and lower case included. A node without a type attribute gives
// an empty value and so matches none of the types asked for here.
bool IsType(pugi::xml_node Node, const char* Type) { return std::string_view(Node.attribute("type").value()) == Type; }

// The integer of a child; a missing or broken one is a faulty element.
int RequiredInt(pugi::xml_node Node, const char* Key) {
  try {
    // A missing child and a malformed number both end in the same error, which names the key.
    return XMLStrToInt(RequiredXMLValue(Node, Key));
  } catch (const std::exception&) {
    Fail(Translate("Die Geschossdatei ist beschädigt: ") + Key);
  }
}

// The lengths are compared first because std::equal would otherwise read past the end of a shorter
// B. The cast to unsigned char is needed since tolower is undefined for negative char values,
// which bytes outside ASCII can be.
bool SameFileName(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// ---- walls

void SaveWallToXML(const TGLWall& Wall, pugi::xml_node Parent) {
  // In the element's keys the suffix _l stands for SecondFace and _r for FirstFace;
  // LoadWallFromXML relies on the same pairing. Both faces must exist, as they are dereferenced
  // without a test.
  auto o = AddObjectElement(Parent, "TGLWall", Wall.Name);
  AddXMLValue(o, "id", std::to_string(Wall.id));
  AddXMLValue(o, "point1", std::to_string(Wall.point1));
  AddXMLValue(o, "point2", std::to_string(Wall.point2));
  AddXMLValue(o, "heightp1", FloatToXMLStr(Wall.heightp1));
  AddXMLValue(o, "heightp2", FloatToXMLStr(Wall.heightp2));
  AddXMLValue(o, "thickness", FloatToXMLStr(Wall.thickness));
  AddXMLValue(o, "forcerender2d", BoolToXMLStr(Wall.forcerender2d));
  // Without a plan drawing the pattern colour stands in, so the key is present in each saved wall.
  AddXMLValue(o, "color2d", Vector4ToXMLStr(Wall.PlanDrawing ? Wall.PlanDrawing->Diffuse : Wall.PatternColor));
  AddXMLValue(o, "color_diffuse_l", Vector4ToXMLStr(Wall.SecondFace->Material.FrontProperties.Diffuse));
  AddXMLValue(o, "color_diffuse_r", Vector4ToXMLStr(Wall.FirstFace->Material.FrontProperties.Diffuse));
  AddXMLValue(o, "patterncolor", Vector4ToXMLStr(Wall.PatternColor));
  AddXMLValue(o, "patternindex", std::to_string(Wall.patternindex));
  // A transparent wall shows the pane material; its own names are kept aside.
  AddXMLValue(o, "materialname_l", Wall.transparent ? Wall.SavedSecondMaterial : Wall.SecondFace->Material.LibMaterialName);
  AddXMLValue(o, "materialname_r", Wall.transparent ? Wall.SavedFirstMaterial : Wall.FirstFace->Material.LibMaterialName);
  AddXMLValue(o, "transparent", BoolToXMLStr(Wall.transparent));
  SaveTransformToXML(o, Wall);
  auto children = o.append_child("children");
  // Only wall elements are written; other children of the wall are passed over.
  for (const auto* e : Wall.Elements())
    if (const auto* element = dynamic_cast<const TGLWallElement*>(e)) element->SaveToXML(children, true);
}

// Fills a wall that already belongs to its floor. The two node indices are required; id, heights,
// thickness and the flags may be missing. The indices are not compared with the node list here,
// which CheckFloorElement has done by the time LoadFloorFromXML calls this.
void LoadWallFromXML(TGLWall& Wall, pugi::xml_node Node, const TWallElementTemplates& Templates) {
  TDecimalPointScope reading;
  if (Node.child("id")) Wall.SetID(RequiredInt(Node, "id"));
  Wall.point1 = RequiredInt(Node, "point1");
  Wall.point2 = RequiredInt(Node, "point2");
  // A value the element leaves out keeps the new wall's; only this read
  // is lenient.
  for (auto [key, value] : {std::pair{"heightp1", &Wall.heightp1}, {"heightp2", &Wall.heightp2}, {"thickness", &Wall.thickness}})
    if (Node.child(key)) *value = XMLStrToFloatOrZero(Node.child_value(key));
  Wall.SetRender2D(true);
  // Separate from the call above: the wall starts in 2D either way, and forcerender2d keeps its
  // present value when the element does not carry it.
  if (Node.child("forcerender2d")) Wall.forcerender2d = XMLStrToBool(Node.child_value("forcerender2d"));
  // A first value only: an element with "patterncolor" overwrites it below, one without it keeps
  // the plan colour as its pattern colour.
  Wall.PatternColor = ReadVector4(Node, "color2d");
  // Only the front colour is saved, so the back gets the same value here to keep both sides of a
  // face alike.
  for (auto [key, face] : {std::pair{"color_diffuse_l", Wall.SecondFace}, std::pair{"color_diffuse_r", Wall.FirstFace}})
    face->Material.FrontProperties.Diffuse = face->Material.BackProperties.Diffuse = ReadVector4(Node, key);
  Wall.SecondFace->Material.LibMaterialName = Node.child_value("materialname_l");
  Wall.FirstFace->Material.LibMaterialName = Node.child_value("materialname_r");
  // The presence of "patterncolor" decides for both values, so an element that has it must carry
  // "patternindex" too or the load fails.
  if (Node.child("patterncolor")) {
    Wall.PatternColor = ReadVector4(Node, "patterncolor");
    Wall.patternindex = RequiredInt(Node, "patternindex");
  }
  // Has to follow the material names: a transparent wall keeps its own names aside, and
  // SaveWallToXML stored those, not the pane's.
  if (Node.child("transparent")) Wall.SetTransparent(XMLStrToBool(Node.child_value("transparent")));
  LoadTransformFromXML(Node, Wall);
  for (auto c : Node.child("children").children("object")) {
    if (!IsType(c, "TGLWallElement")) continue;
    // The wall takes ownership at once; e only borrows the element for the rest of the loop.
    auto* e = static_cast<TGLWallElement*>(Wall.AddChild(std::make_unique<TGLWallElement>(&Wall)));
    const std::string file = c.child_value("file");
    // The same rule as the embedded list: names that differ only in case
    // are one file, whichever spelling the library holds.
    for (const auto& t : Templates)
      if (t && SameFileName(t->FileName, file)) {
        // The template goes in first and the element's own XML is read over it; the other way
        // round the template would overwrite what was saved for this element. The first match
        // wins, and without a match the element has only its XML.
        e->Assign(*t);
        break;
      }
    try {
      e->LoadFromXML(c, true);
    } catch (const EWallElementFileError& error) {
      // Turned into the floor's error type, so that LoadFloorFromFile catches it and can add the
      // file name.
      Fail(error.what());
    }
    // Needs the wall's thickness, which was read further up, and the element's saved values.
    e->FitToWallThickness();
  }
  Wall.ResetCorners();
}

// ---- floors

void SaveFloorToXML(const TGLFloor& Floor, pugi::xml_node Parent) {
  // A wall joins two nodes, so with fewer there is none to save. The caller gets no sign that the
  // element was left out.
  if (Floor.NodeList.Count() < 2) return;
  auto o = AddObjectElement(Parent, "TGLFloor", Floor.Name);
  AddXMLValue(o, "layer", std::to_string(Floor.Layer));
  std::vector<TXMLVector3> points;
  // The order of the nodes must be kept, since the point1 and point2 of the walls and the corners
  // of the rooms are positions in this list.
  for (const auto& p : Floor.NodeList.Items) points.push_back({p[0], p[1], p[2]});
  AddXMLValue(o, "nodelist", VectorListToXMLStr(points));
  AddXMLValue(o, "nodesused", IntListToXMLStr(Floor.NodesUsed));
  SaveTransformToXML(o, Floor);
  auto walls = o.append_child("children");
  for (const auto* w : Floor.Walls()) SaveWallToXML(*w, walls);
  auto rooms = o.append_child("rooms");
  for (const auto* r : Floor.RoomList()) r->SaveToXML(rooms);
  auto dims = o.append_child("dimensions");
  // The dimensions may be absent altogether; the empty "dimensions" element is written even then.
  if (Floor.Dimensions)
    for (int i = 0; i < Floor.Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<const TGLDimensionLine*>(Floor.Dimensions->Children(i))) d->SaveToXMLNode(dims);
}

namespace {

// Every node reference of the element lies in its node list, and the use
// counts are one per node; checked before the floor is touched.
void CheckFloorElement(pugi::xml_node Node, const std::vector<TXMLVector3>& Points, const std::vector<int>& Used) {
  const int n = static_cast<int>(Points.size());
  // The loops below index both lists with the same i, so equal length comes first.
  if (Used.size() != Points.size()) Fail(Translate("Die Geschossdatei ist beschädigt: Knotenliste und Knotenzähler passen nicht zusammen."));
  for (auto c : Node.child("children").children("object")) {
    if (!IsType(c, "TGLWall")) continue;
    for (const char* key : {"point1", "point2"}) {
      const int i = RequiredInt(c, key);
      // This range test also protects the counting further down, which uses the same indices
      // unchecked. With three nodes, 0 to 2 are valid and 3 is refused.
      if (i < 0 || i >= n)
        Fail(Translate("Die Geschossdatei ist beschädigt: eine Wand verweist auf einen fehlenden Knoten (") + std::to_string(i) + ").");
    }
  }
  for (auto c : Node.child("rooms").children("object")) {
    if (!IsType(c, "TGLRoom")) continue;
    std::vector<int> corners;
    try {
      XMLStrToIntList(c.child_value("nodeindices"), corners);
    } catch (const std::exception&) {
      continue;  // the room reads it as no nodes
    }
    for (int i : corners)
      if (i < 0 || i >= n)
        Fail(Translate("Die Geschossdatei ist beschädigt: ein Raum verweist auf einen fehlenden Knoten (") + std::to_string(i) + ").");
  }
  // A node nobody uses is one whose wall is missing.
  std::vector<int> uses(Points.size(), 0);
  for (auto c : Node.child("children").children("object"))
    if (IsType(c, "TGLWall"))
      for (const char* key : {"point1", "point2"}) ++uses[static_cast<std::size_t>(RequiredInt(c, key))];
  for (int i = 0; i < n; ++i)
    if (uses[static_cast<std::size_t>(i)] == 0 || Used[static_cast<std::size_t>(i)] < 1)
      Fail(Translate("Die Geschossdatei ist beschädigt: ein Knoten gehört zu keiner Wand (") + std::to_string(i) + ").");
}

}  // namespace

// Replaces the content of the floor with the element. The floor's name is not read here;
// LoadRoomManagerFromXML sets it on its own, and a floor read from a file keeps the name it has.
void LoadFloorFromXML(TGLFloor& Floor, pugi::xml_node Node, const TWallElementTemplates& Templates) {
  TDecimalPointScope reading;
  const int layer = RequiredInt(Node, "layer");
  std::vector<TXMLVector3> points;
  std::vector<int> used;
  try {
    XMLStrToVectorList(Node.child_value("nodelist"), points);
    XMLStrToIntList(Node.child_value("nodesused"), used);
  } catch (const std::exception&) {
    Fail(Translate("Die Geschossdatei ist beschädigt: die Knotenliste ist nicht lesbar."));
  }
  // Up to here only local variables have been filled, so a refusal leaves the floor unchanged. New
  // checks on the element belong before Clear.
  CheckFloorElement(Node, points, used);

  Floor.Clear();
  Floor.Layer = layer;
  for (const auto& p : points) Floor.AddNode({p[0], p[1], p[2]});
  // Set after the nodes have been added, so the stored counts replace whatever AddNode left there.
  Floor.NodesUsed = used;
  LoadTransformFromXML(Node, Floor);
  for (auto c : Node.child("children").children("object")) {
    if (!IsType(c, "TGLWall")) continue;
    auto* w = static_cast<TGLWall*>(Floor.AddChild(std::make_unique<TGLWall>(&Floor)));
    LoadWallFromXML(*w, c, Templates);
    // Done per wall, after its indices have been read, since they say which two nodes have gained
    // a wall.
    Floor.UpdateNodeJoints(w->point1, true);
    Floor.UpdateNodeJoints(w->point2, true);
  }
  // Waits until all walls are in: a node's corner depends on the walls meeting there, and a later
  // wall may share a node with an earlier one.
  Floor.RebuildWalls();
  if (Floor.Rooms)
    for (auto c : Node.child("rooms").children("object")) {
      if (!IsType(c, "TGLRoom")) continue;
      // Rooms come after the nodes and walls because they hold node indices. The area is worked
      // out only once the room has read its corners.
      auto* r = static_cast<TGLRoom*>(Floor.Rooms->AddChild(std::make_unique<TGLRoom>(&Floor)));
      r->LoadFromXML(c);
      r->UpdateArea();
    }
  if (Floor.Dimensions)
    for (auto c : Node.child("dimensions").children("object")) {
      // The type name in the document is "TGLDimension", although the class is TGLDimensionLine; a
      // test for the class name would drop the saved dimensions.
      if (!IsType(c, "TGLDimension")) continue;
      auto* d = static_cast<TGLDimensionLine*>(Floor.Dimensions->AddChild(std::make_unique<TGLDimensionLine>(&Floor, Floor.SceneManager)));
      d->LoadFromXMLNode(c);
    }
}

// A file used by several elements appears once for each use; duplicates are not removed here.
// Elements without a file name are left out.
std::vector<std::string> WallElementFileNames(const std::vector<const TGLFloor*>& Floors) {
  std::vector<std::string> names;
  for (const auto* f : Floors)
    for (const auto* w : f->Walls())
      for (const auto* e : w->Elements())
        if (const auto* element = dynamic_cast<const TGLWallElement*>(e); element && !element->FileName.empty())
          names.push_back(element->FileName);
  return names;
}

// ---- the floor file

void SaveFloorToFile(const TGLFloor& Floor, const std::string& FileName) {
  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  root.append_attribute("type") = cFloorFileType;
  root.append_attribute("version") = 1;
  auto manager = root.append_child("roommanager");
  std::string error;
  // Comes before anything is written to disk, so an element file that cannot be embedded leaves an
  // existing floor file as it was.
  if (!SaveEmbeddedWallElements(manager, WallElementFileNames({&Floor}), error)) Fail(error);
  SaveFloorToXML(Floor, root);
  const std::string bytes = CompressXML(doc);
  // Written beside the old file first: a full disk keeps the old storey.
  try {
    WriteFileReplacing(FileName, bytes);
  } catch (const EStreamError& e) {
    Fail(Translate("Die Geschossdatei kann nicht geschrieben werden: ") + FileName + "\n" + SaveFailureReason(e));
  }
}

namespace {

void ReadFloorFile(TGLFloor& Floor, const std::string& FileName) {
  std::string bytes;
  if (!ReadWholeFile(FileName, bytes)) Fail(Translate("Die Geschossdatei kann nicht geöffnet werden: ") + FileName);
  pugi::xml_document doc;
  // Tells damaged compression from damaged XML, so that the user gets a message for each case.
  switch (ParseCompressedXML(bytes, doc)) {
    case TCompressedXMLRead::NotDecompressed:
      Fail(Translate("Die Geschossdatei ist nicht lesbar (keine gültige Kompression)."));
    case TCompressedXMLRead::NotXML:
      Fail(Translate("Die Geschossdatei enthält kein gültiges XML."));
    case TCompressedXMLRead::Ok:
      break;
  }
  const pugi::xml_node root = doc.document_element();
  // A readable document of another type is no error: the floor is emptied and the caller sees a
  // normal return.
  if (!IsType(root, cFloorFileType)) {
    Floor.Clear();
    return;
  }
  const pugi::xml_node floor = root.child("object");
  if (!floor || !IsType(floor, "TGLFloor")) Fail(Translate("Die Geschossdatei enthält kein Geschoss."));
  TWallElementTemplates templates;
  std::vector<std::string> errors;
  // The templates must be complete before the floor is read, as its walls search them. Errors
  // collected here do not stop the load.
  if (auto walls = root.child("roommanager").child("wallelements")) LoadEmbeddedWallElements(walls, templates, errors);
  ReportWallElementErrors(errors);
  LoadFloorFromXML(Floor, floor, templates);
}

}  // namespace

void LoadFloorFromFile(TGLFloor& Floor, const std::string& FileName) {
  try {
    ReadFloorFile(Floor, FileName);
  } catch (const EFloorFileError& e) {
    // Every refusal names the file it is about.
    if (std::string_view(e.what()).find(FileName) != std::string_view::npos) throw;
    Fail(FileName + ": " + e.what());
  }
}

// ---- the room manager's section

void SaveRoomManagerToXML(const TGLRoomManager& Manager, pugi::xml_node Parent, bool OnlyWallElements) {
  // The floors are collected first because the files of all of them are stored in one list ahead
  // of the floor elements. A file that cannot be embedded raises the error before any floor is
  // written.
  auto section = Parent.append_child("roommanager");
  std::vector<const TGLFloor*> floors;
  for (int i = 0; i < Manager.Count(); ++i)
    if (const auto* f = dynamic_cast<const TGLFloor*>(Manager.Children(i))) floors.push_back(f);
  std::string error;
  if (!SaveEmbeddedWallElements(section, WallElementFileNames(floors), error)) Fail(error);
  if (OnlyWallElements) return;
  auto children = section.append_child("children");
  for (const auto* f : floors) SaveFloorToXML(*f, children);
}

// Adds the floors to those the manager already holds; nothing is cleared here.
void LoadRoomManagerFromXML(TGLRoomManager& Manager, pugi::xml_node Section, bool OnlyWallElements) {
  TWallElementTemplates templates;
  std::vector<std::string> errors;
  if (auto walls = Section.child("wallelements")) LoadEmbeddedWallElements(walls, templates, errors);
  ReportWallElementErrors(errors);
  if (OnlyWallElements) return;
  for (auto c : Section.child("children").children("object")) {
    if (!IsType(c, "TGLFloor")) continue;
    auto floor = std::make_unique<TGLFloor>();
    floor->Name = c.attribute("name").value();
    // The managers are set before the load, since LoadFloorFromXML passes the floor's scene
    // manager to each dimension line it creates.
    if (auto* m = Manager.SceneManager) {
      floor->SetLayerManager(m->LayerManager.get());
      floor->SetSceneManager(m);
    }
    LoadFloorFromXML(*floor, c, templates);
    // The floor is handed over only when it has loaded completely. If the load throws, the
    // half-built floor is destroyed with its unique_ptr, while floors added earlier remain.
    Manager.AddChild(std::move(floor));
  }
}

namespace {

// Keeps the order of the manager's children and skips those that are not floors. The pointers are
// borrowed from the manager.
std::vector<TGLFloor*> FloorsOf(const TGLRoomManager& Manager) {
  std::vector<TGLFloor*> floors;
  for (int i = 0; i < Manager.Count(); ++i)
    if (auto* f = dynamic_cast<TGLFloor*>(Manager.Children(i))) floors.push_back(f);
  return floors;
}

}  // namespace

// Has to run before the room manager is to read, write or export its floors. The lambdas capture
// nothing and work only on the manager passed in, so one registration serves any number of
// managers.
void RegisterFloorFiles() {
  TRoomManagerIO io;
  io.Save = SaveRoomManagerToXML;
  io.Load = LoadRoomManagerFromXML;
  io.CountElements = [](const TGLRoomManager& m) {
    int n = 0;
    for (auto* f : FloorsOf(m)) n += f->GetElementCount();
    return n;
  };
  io.FindElementByID = [](const TGLRoomManager& m, int ID) -> TGLBaseSceneObject* {
    // Floors are searched in order and the first hit is returned; null means that none of them has
    // the ID.
    for (auto* f : FloorsOf(m))
      if (auto* o = f->FindObjectByID(ID)) return o;
    return nullptr;
  };
  io.ImportLegacyWalls = [](TGLRoomManager& m, const std::vector<std::string>& Lines) { return ImportLegacyWalls(m, Lines); };
  io.FloorsTakenOver = [](TGLRoomManager& m) {
    // Brings the floors over to the manager's present scene. The wall elements are given the scene
    // manager one by one, and the IDs are registered last, when the new scene manager is in place.
    // Without a scene manager the layer manager becomes null as well.
    for (auto* f : FloorsOf(m)) {
      f->SetSceneManager(m.SceneManager);
      for (auto* w : f->Walls())
        for (auto* e : w->Elements())
          if (auto* we = dynamic_cast<TGLWallElement*>(e)) we->SetSceneManager(m.SceneManager);
      // The floor keeps the layer it was read with.
      f->LayerManager = m.SceneManager ? m.SceneManager->LayerManager.get() : nullptr;
      f->RegisterIDs();
    }
  };
  io.DrawToCanvas = DrawRoomManagerToCanvas;
  io.ExportPOVRay = ExportRoomManagerPOVRay;
  io.ExportX3D = ExportRoomManagerX3D;
  RegisterRoomManagerIO(std::move(io));
}

}  // namespace kelmoria
