/*
 * Implements the entities of a DXF drawing and the lists, layers and drawing that own them:
 * building, drawing, measuring, editing and writing. Drawing hands a parent matrix down; an entity
 * combines its OCS with it and sends its points through the caller's mapper to the canvas. Inserts
 * refer to blocks by name, and ResolveBlockRefs links the two before extents are taken. Walks
 * through nested blocks share a thread-local depth and walk number, which bound the recursion and
 * let a block recognise a repeated visit. Entities may come from shared memory blocks that are
 * freed once their last entity is gone.
 */
#include "DXF_structs.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "DXF_Reader.h"
#include "DXF_Writer.h"

namespace kelmoria {

// Indexed by colour number modulo 13. Black stands at 0 and 7 and the same grey at 11 and 12,
// which matters for the reverse search in SetColor.
const TColor DXFColorTable[13] = {
    MakeColor(0, 0, 0),       MakeColor(255, 0, 0),   MakeColor(255, 255, 0), MakeColor(0, 255, 0),
    MakeColor(0, 255, 255),   MakeColor(0, 0, 255),   MakeColor(128, 0, 128), MakeColor(0, 0, 0),
    MakeColor(128, 128, 0),   MakeColor(255, 0, 255), MakeColor(0, 128, 128), MakeColor(128, 128, 128),
    MakeColor(128, 128, 128),
};

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr const char* kCrLf = "\r\n";

// Nesting of blocks in inserts in blocks ... is walked recursively; a walk
// stops descending this deep, so absurd files cannot exhaust the stack.
constexpr int kMaxWalkDepth = 256;
thread_local int walkDepth = 0;
thread_local unsigned walkNumber = 0;

// One recursive walk over entities: the outermost level starts a new walk
// number, by which blocks recognise that they were visited already.
struct TWalk {
  // Nested walks keep the number of the outermost one, whatever method they started in. The
  // counters belong to the thread.
  TWalk() {
    if (walkDepth++ == 0) ++walkNumber;
  }
  ~TWalk() { --walkDepth; }
  bool TooDeep() const { return walkDepth > kMaxWalkDepth; }
};

// Marks a block as being walked and clears the mark on every way out of the scope. Test the flag
// before creating one: a second guard on the same flag would clear it while the outer walk is
// still running.
struct TBusy {
  explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusy() { flag_ = false; }
  bool& flag_;
};

void WidenBy(Point3D& max, Point3D& min, const Point3D& p) {
  MaxPoint3D(max, p);
  MinPoint3D(min, p);
}

// Snaps v to a grid of 1/factor: 1.26 with factor 10 gives 12.6, then 13, then 1.3. In the default
// rounding mode halves go to the even neighbour. factor must not be 0.
double QuantizeValue(double v, double factor) {
  const float product = static_cast<float>(v * factor);
  return std::nearbyint(product) / factor;
}

// axisBits is a sum of 1 for x, 2 for y and 4 for z; 3 snaps x and y and leaves z alone.
void QuantizePoint(Point3D& p, int axisBits, double factor) {
  if (axisBits & 1) p.x = QuantizeValue(p.x, factor);
  if (axisBits & 2) p.y = QuantizeValue(p.y, factor);
  if (axisBits & 4) p.z = QuantizeValue(p.z, factor);
}

// Arbitrary axis algorithm: rows Ax, Ay, N; none for (0, 0, 1).
pMatrix ArbitraryAxisMatrix(const Point3D& n) {
  // Null stands for the identity here, and the comparison is exact. (0, 0, -1) does get a matrix:
  // its x axis is (-1, 0, 0) and its y axis (0, 1, 0), a mirrored view.
  if (SamePoint3D(n, {0, 0, 1})) return nullptr;
  // Close to the z axis the cross product with (0, 0, 1) would nearly vanish and give an unstable
  // direction, so the y axis is used there instead.
  constexpr double limit = 1.0 / 64.0;
  Point3D ax =
      (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? CrossProduct3D({0, 1, 0}, n) : CrossProduct3D({0, 0, 1}, n);
  ax = NormalizePoint3D(ax);
  // For n = (1, 0, 0), ax is (0, 1, 0) and ay is (0, 0, 1).
  const Point3D ay = NormalizePoint3D(CrossProduct3D(n, ax));
  // n goes in as given, not normalised, so its length scales the local z.
  return std::make_unique<Matrix>(AxesMatrix(ax, ay, n));
}

// The breaks stand between the lines, with none at the end; an empty element produces a blank
// line.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string r;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) r += kCrLf;
    r += lines[i];
  }
  return r;
}

}  // namespace

namespace {

// Integers as plain decimal text whatever locale the stream carries.
void WriteInt(std::ostream& out, int value) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.write(buf, res.ptr - buf);
}

}  // namespace

// A group is two lines, the code and the value. Pure ASCII values, the usual case, are written
// directly without building a converted copy.
void WriteDXFGroup(std::ostream& out, int code, std::string_view value) {
  WriteInt(out, code);
  out << kCrLf;
  // texts are held as UTF-8; the file is in the code page its header names
  if (std::any_of(value.begin(), value.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; })) {
    const std::string text = Utf8ToDXFText(value);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    out.write(value.data(), static_cast<std::streamsize>(value.size()));
  }
  out << kCrLf;
}

void WriteDXFGroup(std::ostream& out, int code, int value) {
  WriteInt(out, code);
  out << kCrLf;
  WriteInt(out, value);
  out << kCrLf;
}

// Coordinates and sizes pass through here and so carry the precision of FloatToDXFText, not that
// of a double.
void WriteDXFGroup(std::ostream& out, int code, double value) { WriteDXFGroup(out, code, FloatToDXFText(value)); }

void DrawCross(TDXFCanvas& canvas, TCanvasPoint at) {
  canvas.Line({at.x - 2, at.y - 2}, {at.x + 3, at.y + 3});
  canvas.Line({at.x - 2, at.y + 2}, {at.x + 3, at.y - 3});
}

// ---- DXF_Entity ------------------------------------------------------------

namespace {
std::atomic<std::size_t> liveEntities{0};
}  // namespace

// The count is a plain tally that orders no other memory access, so relaxed operations are enough.
DXF_Entity::DXF_Entity() { liveEntities.fetch_add(1, std::memory_order_relaxed); }
DXF_Entity::~DXF_Entity() { liveEntities.fetch_sub(1, std::memory_order_relaxed); }
std::size_t DXF_Entity::LiveCount() { return liveEntities.load(std::memory_order_relaxed); }

// Extrusion and OCS belong together: setting Extrusion alone would leave the matrix of the old
// direction in place.
void DXF_Entity::SetExtrusion(const Point3D& extrusion) {
  Extrusion = extrusion;
  OCS = ArbitraryAxisMatrix(extrusion);
}

// The defaults for entities that contain no inserts or have nothing to show: resolving counts as
// done, and drawing does nothing.
bool DXF_Entity::ResolveBlockRefs(Entity_List*) { return true; }
void DXF_Entity::Draw(TDXFCanvas&, const Matrix*, const TPointMapper&) {}
void DXF_Entity::DrawVertices(TDXFCanvas&, const Matrix*, const TPointMapper&) {}

void DXF_Entity::SetColorIndex(int n) {
  ColorIndex = n;
  // ColorIndex keeps the number as given while the colour is folded into the table: 256 % 13 = 9,
  // and -3 takes entry 3. abs is needed because the remainder keeps the sign.
  Color = DXFColorTable[std::abs(n % 13)];
}

void DXF_Entity::SetColor(TColor color) {
  Color = color;
  ColorIndex = 0;
  // The search runs downwards so that black gives 7, not 0: AddEntity replaces an index of 0 by
  // the colour of the layer. A colour outside the table is kept in Color but has index 0.
  for (int i = 12; i >= 0; --i)
    if (DXFColorTable[i] == color) {
      ColorIndex = i;
      break;
    }
}

void DXF_Entity::Translate(const Point3D&) {}
void DXF_Entity::Quantize(int, double) {}
int DXF_Entity::CountPoints() const { return 1; }
int DXF_Entity::CountLines() const { return 0; }
int DXF_Entity::CountOpenPolylines() const { return 0; }
int DXF_Entity::CountClosedPolylines() const { return 0; }

// Drops the last character of the class name and converts the rest to upper case, so "Line_" gives
// "LINE". A class with another DXF name has to pass it to WriteHead itself.
std::string DXF_Entity::DXFName() const {
  std::string name = ClassName();
  if (!name.empty()) name.pop_back();
  // toupper is undefined for negative values, hence the cast to unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// DXF numbers the coordinates ten apart: code 11 writes 11, 21 and 31, and code 210 writes 210,
// 220 and 230.
void DXF_Entity::WritePoint(std::ostream& out, int code, const Point3D& p) const {
  WriteDXFGroup(out, code, p.x);
  WriteDXFGroup(out, code + 10, p.y);
  WriteDXFGroup(out, code + 20, p.z);
}

void DXF_Entity::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteHead(out, DXFName(), layer);
  // No matrix means the default direction (0, 0, 1), which a reader assumes when the group is
  // absent. An insert has a matrix in any case and therefore writes its direction each time.
  if (OCS) WritePoint(out, 210, Extrusion);
}

void DXF_Entity::WriteHead(std::ostream& out, std::string_view name, const std::string& layer) const {
  WriteDXFGroup(out, 0, name);
  WriteDXFGroup(out, 8, layer);
  // A negative number is the colour of an off layer, taken over when the
  // entity was filed; an entity has no off state, so it stays by layer.
  WriteDXFGroup(out, 62, ColorIndex < 0 ? 256 : ColorIndex);
}

std::string DXF_Entity::Details() const { return {}; }
void DXF_Entity::UpdateExtents(Point3D&, Point3D&) {}
double DXF_Entity::SquaredDistance2D(const Point3D&) const { return 0; }
Point3D DXF_Entity::ClosestPoint(const Point3D&) const { return {}; }
bool DXF_Entity::IsPointInside(const Point3D&) const { return false; }
bool DXF_Entity::MoveVertex(const Point3D&, const Point3D&) { return false; }
void DXF_Entity::AddToGL(TDXFGLTarget&, double) {}
void DXF_Entity::FromGLBlock(gl::TGLBaseSceneObject*, bool, bool, bool) {}

std::string DXF_Entity::OCSDetails() const { return OCS ? "OCS Axis " + Point3DToText(Extrusion) : "WCS"; }

void DXF_Entity::SelectPen(TDXFCanvas& canvas) const {
  if (canvas.PenColor() != Color) canvas.SetPenColor(Color);
}

// ---- Block_ ----------------------------------------------------------------

Block_::Block_(const std::string& name, const Point3D& basePoint) : Name(name), BasePoint(basePoint) {
  // Moves the base point to the origin: with base (10, 5, 0) a point at (12, 5, 0) comes out as
  // (2, 0, 0). A zero base keeps OCS null and saves the multiplication.
  if (!SamePoint3D(basePoint, {0, 0, 0}))
    OCS = std::make_unique<Matrix>(TranslationMatrix({-basePoint.x, -basePoint.y, -basePoint.z}));
}

// ---- entity storage ----------------------------------------------------------

struct TEntityStorage::TBlock {
  // Header of a memory block, counting the entities that still live in it. The memory comes from
  // malloc, so the block goes back through free and not through delete.
  std::atomic<std::size_t> live{0};
  std::atomic<bool> open{true};
  // Frees the block once it is closed and empty.
  void Release() {
    // An open block may drop to zero and still be filled further, so the count alone does not free
    // it.
    if (--live == 0 && !open.load()) std::free(this);
  }
  void Close() {
    open = false;
    if (live.load() == 0) std::free(this);
  }
};

namespace {
constexpr std::size_t kStorageBlock = std::size_t{1} << 16;
// Before every entity: the block it lies in, or null for one from the heap.
constexpr std::size_t kEntityHead = 16;
// Rounded up to a multiple of 16, 20 becoming 32 for example, so that the entities behind the
// header start at 16-byte offsets.
constexpr std::size_t kBlockHead = (sizeof(TEntityStorage::TBlock) + 15) / 16 * 16;
thread_local TEntityStorage* currentStorage = nullptr;
}  // namespace

// Closing does not destroy entities: those still alive keep their block until the last one is
// deleted, so they may outlive the storage.
TEntityStorage::~TEntityStorage() {
  if (open_) open_->Close();
}

// Scopes nest by remembering the previous storage, so they must end in the reverse order of their
// creation.
TEntityStorage::TScope::TScope(TEntityStorage* Storage) : previous_(currentStorage) { currentStorage = Storage; }
TEntityStorage::TScope::~TScope() { currentStorage = previous_; }

// Hands out memory by moving an offset through the open block; single entities are not given back
// for reuse. A request too large for a fresh block returns null and leaves In unset, and the
// caller turns to the heap.
void* TEntityStorage::Take(std::size_t Size, TBlock*& In) {
  Size = (Size + 15) / 16 * 16;
  if (Size > kStorageBlock - kBlockHead) return nullptr;
  if (!open_ || used_ + Size > kStorageBlock) {
    void* raw = std::malloc(kStorageBlock);
    // Thrown before the old block is closed, so the storage stays usable after a failure.
    if (!raw) throw std::bad_alloc();
    // Closed before the pointer is replaced; from here on the last entity in the old block frees
    // it.
    if (open_) open_->Close();
    open_ = new (raw) TBlock;
    used_ = kBlockHead;
  }
  void* p = reinterpret_cast<char*>(open_) + used_;
  used_ += Size;
  ++open_->live;
  In = open_;
  return p;
}

// Puts a small head before the entity that names its memory block. Deleting therefore works
// whatever storage is current by then, and also after a constructor that throws.
void* DXF_Entity::operator new(std::size_t size) {
  TEntityStorage::TBlock* in = nullptr;
  void* p = currentStorage ? currentStorage->Take(size + kEntityHead, in) : nullptr;
  // Here in is still null, which marks the entity as coming from the heap.
  if (!p) p = ::operator new(size + kEntityHead);
  *static_cast<TEntityStorage::TBlock**>(p) = in;
  return static_cast<char*>(p) + kEntityHead;
}

// Steps back to the head written by operator new to learn where the memory belongs.
void DXF_Entity::operator delete(void* p, std::size_t) {
  if (!p) return;
  void* head = static_cast<char*>(p) - kEntityHead;
  if (TEntityStorage::TBlock* in = *static_cast<TEntityStorage::TBlock**>(head))
    in->Release();
  else
    ::operator delete(head);
}

// Removes the entities one at a time from the back, so the last one added is destroyed first.
Block_::~Block_() {
  while (!Entities.empty()) Entities.pop_back();
}

// Links the inserts of this block and, through Insert_::ResolveBlockRefs, those of the blocks they
// name. The two methods call each other down the nesting.
bool Block_::ResolveBlockRefs(Entity_List* blockList) {
  TWalk walk;
  // once per walk: a block met again (or inserting itself) has been done;
  // a block whose inserts all found their blocks, down to the last level,
  // needs no second look while it keeps its entities
  if (walk.TooDeep() || resolveWalk_ == walkNumber || FullyResolved(blockList)) return true;
  // Set before descending: a block that reaches itself through its inserts then returns at the
  // test above.
  resolveWalk_ = walkNumber;
  bool all = true;
  for (auto& e : Entities)
    if (auto* insert = dynamic_cast<Insert_*>(e.get())) {
      insert->ResolveBlockRefs(blockList);
      // A block on a cycle is not yet marked as resolved when it is asked here, so it is not
      // remembered as done and gets looked at again in the next walk.
      if (!insert->Block || !insert->Block->FullyResolved(blockList)) all = false;
    }
  // The result is tied to the list and to the number of entities, so adding an entity or passing
  // another list causes a new look.
  if (all) {
    resolvedList_ = blockList;
    resolvedCount_ = Entities.size();
  }
  return true;
}

bool Block_::FullyResolved(const Entity_List* blockList) const {
  return resolvedList_ == blockList && resolvedCount_ == Entities.size();
}

// The block's own matrix, which moves the base point to the origin, is applied before the
// parent's. A block met again inside itself draws nothing.
void Block_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  TWalk walk;
  if (walk.TooDeep() || busy_) return;
  TBusy busy(busy_);
  // t is a local value that lives as long as the loop; the entities receive a pointer into it.
  const auto t = CombineMatrices(OCS.get(), parent);
  for (auto& e : Entities) e->Draw(canvas, MatrixPtr(t), map);
}

void Block_::DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  TWalk walk;
  if (walk.TooDeep() || busy_) return;
  TBusy busy(busy_);
  const auto t = CombineMatrices(OCS.get(), parent);
  for (auto& e : Entities) e->DrawVertices(canvas, MatrixPtr(t), map);
}

// Needs no guard against cycles, because an insert writes the name of its block and not its
// contents.
void Block_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteDXFGroup(out, 0, "BLOCK");
  WriteDXFGroup(out, 8, layer);
  WriteDXFGroup(out, 2, Name);
  WritePoint(out, 10, BasePoint);
  WriteDXFGroup(out, 70, 0);
  for (const auto& e : Entities) e->WriteToDXF(out, layer);
  WriteDXFGroup(out, 0, "ENDBLK");
}

// Nested inserts list their blocks in turn; a block that contains itself yields an empty text at
// the second meeting.
std::string Block_::Details() const {
  TWalk walk;
  if (walk.TooDeep() || busy_) return {};
  TBusy busy(busy_);
  std::vector<std::string> lines{"Name :\t" + Name, "Base :\t" + Point3DToText(BasePoint)};
  for (const auto& e : Entities) {
    lines.emplace_back();
    lines.push_back(e->Details());
  }
  return JoinLines(lines);
}

void Block_::UpdateExtents(Point3D& max, Point3D& min) {
  TWalk walk;
  if (walk.TooDeep() || busy_) return;
  // The box is computed once per walk and reused, so a block inserted a thousand times costs one
  // pass over its entities.
  if (extentsWalk_ != walkNumber) {
    TBusy busy(busy_);
    walkMax_ = {-1e50, -1e50, -1e50};
    walkMin_ = {1e50, 1e50, 1e50};
    for (auto& e : Entities) e->UpdateExtents(walkMax_, walkMin_);
    extentsWalk_ = walkNumber;
  }
  // An empty block still holds the reversed start values, which leave the caller's box as it was.
  MaxPoint3D(max, walkMax_);
  MinPoint3D(min, walkMin_);
}

// A far-off value, so that a search for the nearest entity prefers one close by to a block
// definition.
double Block_::SquaredDistance2D(const Point3D&) const { return 1e9; }
Point3D Block_::ClosestPoint(const Point3D&) const { return {1e9, 1e9, 1e9}; }

// ---- Point_ ----------------------------------------------------------------

Point_::Point_(const Point3D& extrusion, const Point3D& position, int colorIndex) : Position(position) {
  SetColorIndex(colorIndex);
  // Sets the plain axis matrix. Insert_ needs more than that and calls its own version later in
  // its constructor, once scale and rotation are known.
  DXF_Entity::SetExtrusion(extrusion);
}

void Point_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  DrawCross(canvas, map(Position, MatrixPtr(t)));
}

// Leaves the pen alone, so the marks appear in whatever colour the caller selected.
void Point_::DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  DrawCross(canvas, map(Position, MatrixPtr(t)));
}

void Point_::Translate(const Point3D& v) { Position = AddPoint3D(Position, v); }

void Point_::Quantize(int axisBits, double factor) { QuantizePoint(Position, axisBits, factor); }

void Point_::WritePointGroups(std::ostream& out, const std::string& layer) const {
  DXF_Entity::WriteToDXF(out, layer);
  WritePoint(out, 10, Position);
}

void Point_::WriteToDXF(std::ostream& out, const std::string& layer) const { WritePointGroups(out, layer); }

std::string Point_::Details() const { return JoinLines({ClassName(), OCSDetails(), Point3DToText(Position)}); }

void Point_::UpdateExtents(Point3D& max, Point3D& min) { WidenBy(max, min, Position); }

double Point_::SquaredDistance2D(const Point3D& p) const { return DistanceSquared2D(Position, p); }

Point3D Point_::ClosestPoint(const Point3D&) const { return Position; }

// Finds the vertex by exact equality, so oldPoint should be a value taken from the entity, such as
// the result of ClosestPoint.
bool Point_::MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) {
  if (!SamePoint3D(Position, oldPoint)) return false;
  Position = newPoint;
  return true;
}

// ---- Text_, Attrib_, Attdef_ ------------------------------------------------

Text_::Text_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
             double height, int colorIndex, int horzAlign)
    : Point_(extrusion, position, colorIndex),
      Height(height),
      Text(text),
      AlignPoint(SamePoint3D(alignPoint, {0, 0, 0}) ? position : alignPoint),
      HorzAlign(horzAlign) {}

void Text_::DrawText(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map, const std::string& text) {
  // The pixel height is the distance between two mapped points that lie Height apart on the y
  // axis: 100 and 88 give 12, plus 2. A text that maps to no height at all is not drawn.
  const TCanvasPoint a = map({0, 0, 0}, nullptr);
  const TCanvasPoint b = map({0, Height, 0}, nullptr);
  if (a.y == b.y) return;
  const int fontHeight = std::abs(a.y - b.y) + 2;
  const TTextAlign align = HorzAlign == 1   ? TTextAlign::BaselineCenter
                           : HorzAlign == 2 ? TTextAlign::BaselineRight
                                            : TTextAlign::BaselineLeft;
  const auto t = CombineMatrices(OCS.get(), parent);
  canvas.Text(map(AlignPoint, MatrixPtr(t)), text, fontHeight, Color, align);
}

void Text_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  SelectPen(canvas);
  DrawText(canvas, parent, map, Text);
}

void Text_::WriteTextGroups(std::ostream& out, const std::string& layer) const {
  WritePointGroups(out, layer);
  WriteDXFGroup(out, 40, Height);
  WriteDXFGroup(out, 1, Text);
  // For alignment 0 the position says everything, and the second point and the code are left out.
  if (HorzAlign != 0) {
    WritePoint(out, 11, AlignPoint);
    WriteDXFGroup(out, 72, HorzAlign);
  }
}

void Text_::WriteToDXF(std::ostream& out, const std::string& layer) const { WriteTextGroups(out, layer); }

std::string Text_::Details() const {
  return JoinLines({Point_::Details(), "Text \t" + Text, "TextHeight = " + FloatToGeneralText(Height)});
}

Attrib_::Attrib_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
                 const std::string& tag, int flags, int horzAlign, double height, int colorIndex)
    : Text_(extrusion, position, alignPoint, text, height, colorIndex, horzAlign),
      Tag(tag),
      Visible((flags & 1) == 0) {}

void Attrib_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  // Hidden attributes stay in the drawing and are written again; they are just not shown.
  if (!Visible) return;
  SelectPen(canvas);
  // the value is what the drawing shows; the tag only names it
  DrawText(canvas, parent, map, Text);
}

void Attrib_::WriteAttribGroups(std::ostream& out, const std::string& layer) const {
  WriteTextGroups(out, layer);
  WriteDXFGroup(out, 2, Tag);
  // Bit 1 is all the constructor keeps of the flags, so 0 or 1 is written here.
  WriteDXFGroup(out, 70, Visible ? 0 : 1);
}

void Attrib_::WriteToDXF(std::ostream& out, const std::string& layer) const { WriteAttribGroups(out, layer); }

std::string Attrib_::Details() const {
  return JoinLines({Text_::Details(), "Tag \t" + Tag, Visible ? "Visible" : "Invisible"});
}

Attdef_::Attdef_(const Point3D& extrusion, const Point3D& position, const Point3D& alignPoint, const std::string& text,
                 const std::string& tag, const std::string& prompt, int flags, int horzAlign, double height,
                 int colorIndex)
    : Attrib_(extrusion, position, alignPoint, text, tag, flags, horzAlign, height, colorIndex), Prompt(prompt) {}

// A definition is a pattern for attributes; the values on show belong to the Attrib_ entities of
// the inserts.
void Attdef_::Draw(TDXFCanvas&, const Matrix*, const TPointMapper&) {}

void Attdef_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteAttribGroups(out, layer);
  WriteDXFGroup(out, 3, Prompt);
}

// ---- Insert_ ---------------------------------------------------------------

Insert_::Insert_(const Point3D& extrusion, const Point3D& position, const Point3D& scale, double rotationDegrees,
                 int colorIndex, int attribCount, std::vector<std::unique_ptr<DXF_Entity>> attribs,
                 const std::string& blockName)
    : Point_(extrusion, position, colorIndex),
      BlockName(blockName),
      Scale(scale),
      Rotation(rotationDegrees / kDegPerRad) {
  // The count may be negative, above MaxAttribs or larger than the vector: 5 announced with 3
  // given leaves 3. Surplus attributes are destroyed with the vector.
  const int n = std::clamp(attribCount, 0, std::min<int>(MaxAttribs, static_cast<int>(attribs.size())));
  for (int i = 0; i < n; ++i) Attribs[i] = std::move(attribs[i]);
  AttribCount = n;
  // Point_ could prepare only the axis matrix; this call builds the full one and must come after
  // Scale and Rotation are set.
  SetExtrusion(extrusion);
}

// Looks the block up on first use and keeps the pointer. It is borrowed from the list, so the
// block must outlive the use of this insert, and a block once found is not searched for again.
Block_* Insert_::FindBlock() {
  if (Block) return Block;
  if (BlockList) Block = BlockList->FindBlockNamed(BlockName);
  return Block;
}

void Insert_::SetExtrusion(const Point3D& extrusion) {
  Extrusion = extrusion;
  // counter-clockwise: x' = x cos - y sin, y' = x sin + y cos
  Matrix m = MultiplyMatrices(ZRotationMatrix(std::cos(Rotation), -std::sin(Rotation)), ScaleMatrix(Scale));
  // The move comes after turning and scaling, so Position itself is neither turned nor scaled, and
  // before the axis matrix, because Position is given in that frame. Rotated by 90 degrees and
  // inserted at (10, 0, 0), the point (1, 0, 0) lands at (10, 1, 0).
  m = MultiplyMatrices(m, TranslationMatrix(Position));
  if (const pMatrix axes = ArbitraryAxisMatrix(extrusion)) m = MultiplyMatrices(m, *axes);
  OCS = std::make_unique<Matrix>(m);
}

// False when the insert names no block or the list does not hold it. Failures deeper down are not
// reported: the result speaks for this insert alone.
bool Insert_::ResolveBlockRefs(Entity_List* blockList) {
  TWalk walk;
  // Stored even when the search fails, so that FindBlock can try again at the next drawing.
  BlockList = blockList;
  if (BlockName.empty()) return false;
  Block_* block = FindBlock();
  if (!block) return false;
  if (!walk.TooDeep()) block->ResolveBlockRefs(blockList);
  return true;
}

void Insert_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  TWalk walk;
  if (walk.TooDeep()) return;
  const auto t = CombineMatrices(OCS.get(), parent);
  for (int i = 0; i < AttribCount; ++i)
    if (Attribs[i]) Attribs[i]->Draw(canvas, MatrixPtr(t), map);
  // FindBlock and not Block, so an insert that has its list but no link yet is still drawn.
  if (Block_* block = FindBlock()) block->Draw(canvas, MatrixPtr(t), map);
}

void Insert_::DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  // the insert's own matrix already moves to Position: mark it in the
  // frame the position is given in
  const pMatrix axes = ArbitraryAxisMatrix(Extrusion);
  const auto t = CombineMatrices(axes.get(), parent);
  DrawCross(canvas, map(Position, MatrixPtr(t)));
}

// Position is part of the matrix, which therefore follows every move.
void Insert_::Translate(const Point3D& v) {
  Point_::Translate(v);
  SetExtrusion(Extrusion);
}

void Insert_::Quantize(int axisBits, double factor) {
  Point_::Quantize(axisBits, factor);
  // The matrix holds a copy of Position and has to be rebuilt after snapping.
  SetExtrusion(Extrusion);
}

bool Insert_::MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) {
  // Nothing moved means the matrix is still right.
  if (!Point_::MoveVertex(oldPoint, newPoint)) return false;
  SetExtrusion(Extrusion);
  return true;
}

void Insert_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WritePointGroups(out, layer);
  if (!BlockName.empty()) WriteDXFGroup(out, 2, BlockName);
  // A scale of 1 is the default and is omitted; if one axis differs, all three factors are
  // written.
  if (Scale.x != 1 || Scale.y != 1 || Scale.z != 1) {
    WriteDXFGroup(out, 41, Scale.x);
    WriteDXFGroup(out, 42, Scale.y);
    WriteDXFGroup(out, 43, Scale.z);
  }
  if (Rotation != 0) WriteDXFGroup(out, 50, Rotation * kDegPerRad);
  // Group 66 announces that attributes follow, and SEQEND ends them.
  if (AttribCount > 0) {
    WriteDXFGroup(out, 66, 1);
    for (int i = 0; i < AttribCount; ++i)
      if (Attribs[i]) Attribs[i]->WriteToDXF(out, layer);
    WriteDXFGroup(out, 0, "SEQEND");
  }
}

// FindBlock may store the block it finds, hence the const_cast below; the geometry is not touched.
std::string Insert_::Details() const {
  TWalk walk;
  std::vector<std::string> lines{Point_::Details(), "Block \t" + BlockName, "Scaling\t" + Point3DToText(Scale),
                                 "Rotation\t" + FloatToGeneralText(Rotation * kDegPerRad),
                                 "Attribs \t" + std::to_string(AttribCount)};
  for (int i = 0; i < AttribCount; ++i) {
    lines.emplace_back();
    lines.push_back(std::to_string(i + 1) + " : " + (Attribs[i] ? Attribs[i]->Details() : std::string()));
  }
  lines.emplace_back();
  lines.emplace_back("----BLOCK-----");
  if (!walk.TooDeep())
    if (Block_* block = const_cast<Insert_*>(this)->FindBlock()) lines.push_back(block->Details());
  lines.emplace_back("---ENDBLOCK---");
  return JoinLines(lines);
}

// Uses Block as it stands, without searching, so ResolveBlockRefs has to run first, as
// DXF_Writer::WriteFile does. All eight corners are transformed because turning changes which one
// is extreme: a box of 2 by 1 at the origin, turned by 90 degrees, spans x from -1 to 0 and y from
// 0 to 2.
void Insert_::UpdateExtents(Point3D& max, Point3D& min) {
  TWalk walk;
  Point3D bmax{-1e50, -1e50, -1e50};
  Point3D bmin{1e50, 1e50, 1e50};
  if (Block && !walk.TooDeep()) Block->UpdateExtents(bmax, bmin);
  // Still reversed when the block is missing, empty or already being measured further up.
  if (bmin.x > bmax.x || bmin.y > bmax.y || bmin.z > bmax.z) {
    // Nothing drawn: the insertion point alone.
    WidenBy(max, min, TransformPoint3D(ArbitraryAxisMatrix(Extrusion).get(), Position));
    return;
  }
  // The block's box where the insert puts it, turned, scaled and moved as
  // it is drawn.
  for (int c = 0; c < 8; ++c)
    WidenBy(max, min, TransformPoint3D(OCS.get(), {c & 1 ? bmax.x : bmin.x, c & 2 ? bmax.y : bmin.y, c & 4 ? bmax.z : bmin.z}));
}

// ---- Line_ -----------------------------------------------------------------

Line_::Line_(const Point3D& start, const Point3D& end, int colorIndex)
    : Point_({0, 0, 1}, start, colorIndex), EndPoint(end) {}

void Line_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  // The constructor sets direction (0, 0, 1), which leaves OCS null, so the end points count as
  // world coordinates.
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  canvas.Line(map(Position, MatrixPtr(t)), map(EndPoint, MatrixPtr(t)));
}

void Line_::DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  DrawCross(canvas, map(Position, MatrixPtr(t)));
  DrawCross(canvas, map(EndPoint, MatrixPtr(t)));
}

void Line_::Translate(const Point3D& v) {
  Point_::Translate(v);
  EndPoint = AddPoint3D(EndPoint, v);
}

void Line_::Quantize(int axisBits, double factor) {
  Point_::Quantize(axisBits, factor);
  QuantizePoint(EndPoint, axisBits, factor);
}

int Line_::CountPoints() const { return 2; }
int Line_::CountLines() const { return 1; }

void Line_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WritePointGroups(out, layer);
  WritePoint(out, 11, EndPoint);
}

std::string Line_::Details() const { return JoinLines({Point_::Details(), Point3DToText(EndPoint)}); }

void Line_::UpdateExtents(Point3D& max, Point3D& min) {
  WidenBy(max, min, Position);
  WidenBy(max, min, EndPoint);
}

// Measures to the nearer end point, not to the segment: for a line from (0, 0) to (10, 0) the
// point (5, 1) has the value 26.
double Line_::SquaredDistance2D(const Point3D& p) const {
  return std::min(DistanceSquared2D(Position, p), DistanceSquared2D(EndPoint, p));
}

Point3D Line_::ClosestPoint(const Point3D& p) const {
  // At equal distance the end point wins.
  return DistanceSquared2D(EndPoint, p) > DistanceSquared2D(Position, p) ? Position : EndPoint;
}

bool Line_::MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) {
  // When both ends lie on oldPoint only the start moves.
  if (SamePoint3D(Position, oldPoint)) {
    Position = newPoint;
    return true;
  }
  if (SamePoint3D(EndPoint, oldPoint)) {
    EndPoint = newPoint;
    return true;
  }
  return false;
}

// ---- Circle_, Arc_ ---------------------------------------------------------

Circle_::Circle_(const Point3D& extrusion, const Point3D& centre, double radius, int colorIndex)
    : Point_(extrusion, centre, colorIndex), Radius(radius) {}

// Maps two opposite corners of the square around the circle. False means the result is at most one
// pixel wide or high; a and b are set all the same, and the callers then draw a single pixel at a.
bool Circle_::MappedBox(const Matrix* t, const TPointMapper& map, TCanvasPoint& a, TCanvasPoint& b) const {
  a = map(SubtractPoint3D(Position, {Radius, Radius, 0}), t);
  b = map(AddPoint3D(Position, {Radius, Radius, 0}), t);
  return std::abs(b.x - a.x) > 1 && std::abs(b.y - a.y) > 1;
}

void Circle_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  TCanvasPoint a, b;
  if (MappedBox(MatrixPtr(t), map, a, b))
    canvas.Ellipse(a, b);
  else
    canvas.SetPixel(a, canvas.PenColor());
}

void Circle_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WritePointGroups(out, layer);
  WriteDXFGroup(out, 40, Radius);
}

std::string Circle_::Details() const { return JoinLines({Point_::Details(), "Radius = " + FloatToGeneralText(Radius)}); }

// The box of the full circle in its own plane; Arc_ replaces this with a tighter one.
void Circle_::UpdateExtents(Point3D& max, Point3D& min) {
  WidenBy(max, min, SubtractPoint3D(Position, {Radius, Radius, 0}));
  WidenBy(max, min, AddPoint3D(Position, {Radius, Radius, 0}));
}

bool Circle_::IsPointInside(const Point3D& p) const { return Distance2D(Position, p) <= Radius; }

Arc_::Arc_(const Point3D& extrusion, const Point3D& centre, double radius, double startDegrees, double endDegrees,
           int colorIndex)
    : Circle_(extrusion, centre, radius, colorIndex),
      StartAngle(startDegrees / kDegPerRad),
      EndAngle(endDegrees / kDegPerRad) {}

void Arc_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  TCanvasPoint a, b;
  if (!MappedBox(MatrixPtr(t), map, a, b)) {
    canvas.SetPixel(a, canvas.PenColor());
    return;
  }
  // The canvas gets the box of the full circle and two points on it that mark where the arc begins
  // and ends.
  const Point3D s{Position.x + Radius * std::cos(StartAngle), Position.y + Radius * std::sin(StartAngle), Position.z};
  const Point3D e{Position.x + Radius * std::cos(EndAngle), Position.y + Radius * std::sin(EndAngle), Position.z};
  canvas.Arc(a, b, map(s, MatrixPtr(t)), map(e, MatrixPtr(t)));
}

void Arc_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  Circle_::WriteToDXF(out, layer);
  // Angles are held in radians and stored in the file in degrees, the reverse of the constructor.
  WriteDXFGroup(out, 50, StartAngle * kDegPerRad);
  WriteDXFGroup(out, 51, EndAngle * kDegPerRad);
}

std::string Arc_::Details() const {
  return JoinLines({Circle_::Details(), "Angle 1 = " + FloatToGeneralText(StartAngle), "Angle 2 = " + FloatToGeneralText(EndAngle)});
}

// Starts with the two end points, then adds the points at multiples of 90 degrees that the walk
// below passes, since a circle reaches its extremes there.
void Arc_::UpdateExtents(Point3D& max, Point3D& min) {
  auto at = [&](double radians) {
    return Point3D{Position.x + Radius * std::cos(radians), Position.y + Radius * std::sin(radians), Position.z};
  };
  WidenBy(max, min, at(StartAngle));
  WidenBy(max, min, at(EndAngle));
  auto wholeDegrees = [](double radians) {
    double d = std::fmod(radians * kDegPerRad, 360.0);
    if (d < 0) d += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which the clamp brings back to 359.
    return std::clamp(static_cast<int>(d), 0, 359);
  };
  // Converting NaN or infinity to int is undefined, so this test must precede wholeDegrees.
  if (!std::isfinite(StartAngle) || !std::isfinite(EndAngle)) return;
  const int s = wholeDegrees(StartAngle);
  const int e = wholeDegrees(EndAngle);
  // angle is the next multiple of 90 after the start, stop the first one at or after the end. From
  // 30 to 200 degrees they are 90 and 270, so the points at 90 and 180 are added.
  int angle = ((s + 90) / 90) * 90;
  int stop = ((e + 89) / 90) * 90;
  // 360 is folded to 0 here and in the loop, so that both values stay among 0, 90, 180 and 270 and
  // the loop meets its stop.
  if (angle == 360) angle = 0;
  if (stop == 360) stop = 0;
  while (angle != stop) {
    WidenBy(max, min, at(angle / kDegPerRad));
    angle += 90;
    if (angle == 360) angle = 0;
  }
}

// An arc encloses no area, so the test inherited from Circle_ must not apply.
bool Arc_::IsPointInside(const Point3D&) const { return false; }

// ---- Polyline_ family ------------------------------------------------------

Polyline_::Polyline_(const Point3D& extrusion, const std::vector<Point3D>& vertices, int colorIndex, bool closed)
    : Vertices(vertices) {
  // A square given as five points with the first repeated becomes four vertices and Closed. With
  // the closed flag set the vertices are kept as they are; a single vertex does not count as
  // closed.
  if (Vertices.size() > 1) {
    if (closed) {
      Closed = true;
    } else if (SamePoint3D(Vertices.front(), Vertices.back())) {
      Closed = true;
      Vertices.pop_back();
    }
  }
  SetColorIndex(colorIndex);
  DXF_Entity::SetExtrusion(extrusion);
}

// For meshes: their vertices are addressed by position, so dropping a last one that equals the
// first would break the grid or the face indices.
Polyline_::Polyline_(TKeepAll, const std::vector<Point3D>& vertices, int colorIndex) : Vertices(vertices) {
  SetColorIndex(colorIndex);
  DXF_Entity::SetExtrusion({0, 0, 1});
}

std::vector<TCanvasPoint> Polyline_::MapVertices(const Matrix* t, const TPointMapper& map) const {
  // the drawing buffer of the canvas holds 8192 points
  const std::size_t n = std::min<std::size_t>(Vertices.size(), 8192);
  std::vector<TCanvasPoint> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) points.push_back(map(Vertices[i], t));
  return points;
}

void Polyline_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  const auto points = MapVertices(MatrixPtr(t), map);
  // Polygon joins the last point to the first itself, so the vertices need no repetition.
  if (Closed)
    canvas.Polygon(points);
  else
    canvas.Polyline(points);
}

void Polyline_::DrawVertices(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  for (const auto& v : Vertices) DrawCross(canvas, map(v, MatrixPtr(t)));
}

void Polyline_::Translate(const Point3D& v) {
  for (auto& p : Vertices) p = AddPoint3D(p, v);
}

void Polyline_::Quantize(int axisBits, double factor) {
  for (auto& p : Vertices) QuantizePoint(p, axisBits, factor);
}

int Polyline_::CountPoints() const { return Count(); }
int Polyline_::CountLines() const { return Count(); }
int Polyline_::CountOpenPolylines() const { return Closed ? 0 : 1; }
int Polyline_::CountClosedPolylines() const { return Closed ? 1 : 0; }

void Polyline_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  DXF_Entity::WriteToDXF(out, layer);
  // 8 marks a 3D polyline and 1 a closed one; the 32 at each vertex is the matching vertex kind.
  WriteDXFGroup(out, 70, Closed ? 9 : 8);
  for (const auto& v : Vertices) {
    WriteDXFGroup(out, 0, "VERTEX");
    WriteDXFGroup(out, 70, 32);
    WritePoint(out, 10, v);
  }
  WriteDXFGroup(out, 0, "SEQEND");
}

std::string Polyline_::Details() const {
  std::vector<std::string> lines{ClassName(), OCSDetails(), Closed ? "Closed" : "Open"};
  for (const auto& v : Vertices) lines.push_back(Point3DToText(v));
  return JoinLines(lines);
}

void Polyline_::UpdateExtents(Point3D& max, Point3D& min) {
  for (const auto& v : Vertices) WidenBy(max, min, v);
}

double Polyline_::SquaredDistance2D(const Point3D& p) const {
  // Also the answer for a polyline without vertices.
  double best = 1e10;
  for (const auto& v : Vertices) best = std::min(best, DistanceSquared2D(v, p));
  return best;
}

// Considers vertices, not points along the edges. Of equal distances the first vertex wins, and
// without vertices the result is the origin.
Point3D Polyline_::ClosestPoint(const Point3D& p) const {
  double best = 1e10;
  Point3D result{};
  for (const auto& v : Vertices) {
    const double d = DistanceSquared2D(v, p);
    if (d < best) {
      best = d;
      result = v;
    }
  }
  return result;
}

// Counts the edges that a ray from p towards larger x crosses; an odd number means inside. For a
// square from 0 to 10 and p = (5, 5) the right edge counts and the left one does not. z plays no
// part.
bool Polyline_::IsPointInside(const Point3D& p) const {
  if (!Closed || Vertices.empty()) return false;
  bool inside = false;
  const std::size_t n = Vertices.size();
  // j trails k by one and starts at the last vertex, so the closing edge is tested too.
  for (std::size_t k = 0, j = n - 1; k < n; j = k++) {
    // The y ranges in the test below include the lower end and exclude the upper, so a vertex at
    // the height of p is not counted for both edges that meet there. A horizontal edge fails both
    // ranges, which keeps the division from having a zero divisor.
    const Point3D& a = Vertices[k];
    const Point3D& b = Vertices[j];
    if (((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y)) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

bool Polyline_::MoveVertex(const Point3D& oldPoint, const Point3D& newPoint) {
  // Just the first matching vertex moves; others at the same place stay.
  for (auto& v : Vertices)
    if (SamePoint3D(v, oldPoint)) {
      v = newPoint;
      return true;
    }
  return false;
}

Face3D_::Face3D_(const std::vector<Point3D>& corners, int colorIndex, bool closed)
    : Polyline_({0, 0, 1}, corners, colorIndex, closed) {}

void Face3D_::WriteCorners(std::ostream& out) const {
  // four corners always; a triangle repeats its third
  for (int k = 0; k < 4; ++k) {
    // The index is capped at the last vertex: three corners are written as 0, 1, 2, 2. Without
    // vertices four points at the origin are written.
    const Point3D p = Vertices.empty() ? Point3D{} : Vertices[std::min<std::size_t>(k, Vertices.size() - 1)];
    WritePoint(out, 10 + k, p);
  }
}

void Face3D_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  // Calls WriteHead directly, which leaves out the extrusion and the polyline's vertex records.
  WriteHead(out, DXFName(), layer);
  WriteCorners(out);
}

Solid_::Solid_(const Point3D& extrusion, const std::vector<Point3D>& corners, int colorIndex, double thickness)
    : Face3D_(corners, colorIndex, true), Thickness(thickness) {
  // The base class was built with direction (0, 0, 1), so the real one is set here. It was also
  // told the shape is closed, which keeps a fourth corner that equals the first from being
  // dropped.
  SetExtrusion(extrusion);
}

void Solid_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteHead(out, DXFName(), layer);
  // corners are in the solid's OCS: without its extrusion they would be
  // read back in world coordinates
  if (OCS) WritePoint(out, 210, Extrusion);
  WriteCorners(out);
  WriteDXFGroup(out, 39, FloatToDefaultRealText(Thickness));
}

std::string Solid_::Details() const {
  return JoinLines({Polyline_::Details(), "Thickness\t" + FloatToGeneralText(Thickness)});
}

// Bit 1 of the flags closes the grid in the M direction and bit 32 in the N direction; WriteToDXF
// puts the same bits together again.
Polygon_mesh_::Polygon_mesh_(int m, int n, const std::vector<Point3D>& vertices, int flags, int colorIndex)
    : Polyline_(TKeepAll{}, vertices, colorIndex), M(m), N(n), ClosedM(flags & 1), ClosedN(flags & 32) {}

void Polygon_mesh_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  // May hold fewer than M*N points, as MapVertices limits the number and the vertices may run
  // short. The loops below test the position against count and draw what is there.
  const auto all = MapVertices(MatrixPtr(t), map);
  const long long count = static_cast<long long>(all.size());
  if (M <= 0 || N <= 0) return;
  std::vector<TCanvasPoint> points;
  // long long keeps i * N from overflowing for large values of M and N.
  for (long long i = 0; i < M && i * N < count; ++i) {
    points.clear();
    for (long long j = 0; j < N && i * N + j < count; ++j) points.push_back(all[i * N + j]);
    if (ClosedN)
      canvas.Polygon(points);
    else
      canvas.Polyline(points);
  }
  for (long long j = 0; j < N && j < count; ++j) {
    points.clear();
    for (long long i = 0; i < M && i * N + j < count; ++i) points.push_back(all[i * N + j]);
    // A closed column repeats its first point and is drawn as an open line.
    if (ClosedM && !points.empty()) points.push_back(points.front());
    canvas.Polyline(points);
  }
}

void Polygon_mesh_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteHead(out, "POLYLINE", layer);
  WriteDXFGroup(out, 66, 1);
  // 16 marks a polygon mesh; closed both ways it makes 49.
  WriteDXFGroup(out, 70, (ClosedM ? 1 : 0) + 16 + (ClosedN ? 32 : 0));
  WriteDXFGroup(out, 71, M);
  WriteDXFGroup(out, 72, N);
  for (const auto& v : Vertices) {
    WriteDXFGroup(out, 0, "VERTEX");
    WriteDXFGroup(out, 70, 64);
    WritePoint(out, 10, v);
  }
  WriteDXFGroup(out, 0, "SEQEND");
}

std::string Polygon_mesh_::Details() const {
  auto yesNo = [](bool b) { return std::string(b ? "True" : "False"); };
  return JoinLines({"Polyline_ (polygon mesh)", OCSDetails(), "Vertices\t" + std::to_string(Count()),
                    "M\t" + std::to_string(M), "N\t" + std::to_string(N), "Closed M\t" + yesNo(ClosedM),
                    "Closed N\t" + yesNo(ClosedN)});
}

Polyface_mesh_::Polyface_mesh_(const std::vector<Point3D>& vertices, const std::vector<TPolyfaceRecord>& faces,
                               int colorIndex)
    : Polyline_(TKeepAll{}, vertices, colorIndex), Faces(faces) {}

void Polyface_mesh_::Draw(TDXFCanvas& canvas, const Matrix* parent, const TPointMapper& map) {
  const auto t = CombineMatrices(OCS.get(), parent);
  SelectPen(canvas);
  std::vector<TCanvasPoint> points;
  // Corners are taken up to the first unusable index, so {0, 1, 2, -1} is drawn as a triangle.
  for (const auto& face : Faces) {
    points.clear();
    // a corner that is missing, or that names no vertex, ends the face
    for (int index : face.index) {
      if (index < 0 || index >= Count()) break;
      points.push_back(map(Vertices[index], MatrixPtr(t)));
    }
    canvas.Polygon(points);
  }
}

void Polyface_mesh_::WriteToDXF(std::ostream& out, const std::string& layer) const {
  WriteHead(out, "POLYLINE", layer);
  WriteDXFGroup(out, 66, 1);
  WriteDXFGroup(out, 70, 64);
  WriteDXFGroup(out, 71, Count());
  WriteDXFGroup(out, 72, FaceCount());
  // The vertex positions go first, because the face records after them refer to them by number.
  // 192 marks a position, 128 alone a face.
  for (const auto& v : Vertices) {
    WriteDXFGroup(out, 0, "VERTEX");
    WriteDXFGroup(out, 70, 192);
    WritePoint(out, 10, v);
  }
  for (const auto& face : Faces) {
    WriteDXFGroup(out, 0, "VERTEX");
    WriteDXFGroup(out, 70, 128);
    // In memory indices count from 0 with -1 for none, in the file from 1 with 0 for none: {0, 1,
    // 2, -1} is written as 1, 2, 3, 0.
    for (int k = 0; k < 4; ++k) WriteDXFGroup(out, 71 + k, face.index[k] < 0 ? 0 : face.index[k] + 1);
  }
  WriteDXFGroup(out, 0, "SEQEND");
}

std::string Polyface_mesh_::Details() const {
  return JoinLines({"Polyline_ (polyface mesh)", OCSDetails(), "Vertices\t" + std::to_string(Count()),
                    "Faces\t" + std::to_string(FaceCount())});
}

// ---- Entity_List -----------------------------------------------------------

Entity_List::Entity_List(std::string name) : Name(std::move(name)) {}

Entity_List::~Entity_List() {
  while (!Entities.empty()) Entities.pop_back();
}

// The list takes ownership. The returned pointer survives later additions, since growing the
// vector moves the owners and not the entities.
DXF_Entity* Entity_List::Add(std::unique_ptr<DXF_Entity> entity) {
  Entities.push_back(std::move(entity));
  return Entities.back().get();
}

void Entity_List::UpdateExtents(Point3D& max, Point3D& min) {
  TWalk walk;
  // A block definition is drawn only where it is inserted.
  for (auto& e : Entities)
    if (!dynamic_cast<Block_*>(e.get())) e->UpdateExtents(max, min);
}

Block_* Entity_List::FindBlockNamed(const std::string& name) {
  // the index maps a name to the position of its first block in
  // Entities[0, indexed_); a position that no longer holds that block
  // (the list was changed other than by appending) rebuilds it
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A shrunken list or a failed first attempt discards the index and starts over.
    if (attempt == 1 || indexed_ > Entities.size()) {
      blockIndex_.clear();
      indexed_ = 0;
    }
    // Continues where the last call stopped, so appended entities are the only ones scanned.
    // try_emplace keeps the first block when a name occurs twice.
    for (; indexed_ < Entities.size(); ++indexed_)
      if (auto* block = dynamic_cast<Block_*>(Entities[indexed_].get())) blockIndex_.try_emplace(block->Name, indexed_);
    const auto it = blockIndex_.find(name);
    if (it == blockIndex_.end()) return nullptr;
    // The position is checked against the list before use, as the entity there may have been
    // replaced or the block renamed.
    auto* block = it->second < Entities.size() ? dynamic_cast<Block_*>(Entities[it->second].get()) : nullptr;
    if (block && block->Name == name) return block;
  }
  return nullptr;
}

// ---- DXF_Layer -------------------------------------------------------------

DXF_Layer::DXF_Layer(std::string name) : Name(std::move(name)) {}

DXF_Layer::~DXF_Layer() {
  while (!Lists.empty()) Lists.pop_back();
}

Entity_List* DXF_Layer::FindList(std::string_view name) const {
  // ListNames and Lists run in parallel: the same index gives the name and the list.
  for (std::size_t i = 0; i < ListNames.size() && i < Lists.size(); ++i)
    if (ListNames[i] == name) return Lists[i].get();
  return nullptr;
}

// Files the entity under its class name, creating the list on first use. The entity must not be
// null.
bool DXF_Layer::AddEntity(std::unique_ptr<DXF_Entity> entity) {
  const std::string name = entity->ClassName();
  const auto it = std::find(ListNames.begin(), ListNames.end(), name);
  Entity_List* list = nullptr;
  if (it == ListNames.end()) {
    auto created = std::make_unique<Entity_List>(name);
    created->Layer = this;
    list = created.get();
    Lists.push_back(std::move(created));
    // Name and list must be appended together, or the indices of the two vectors drift apart.
    ListNames.push_back(name);
    if (Lists.size() != ListNames.size()) throw DXF_exception("Entity list ID mismatch");
  } else {
    const std::size_t index = static_cast<std::size_t>(it - ListNames.begin());
    if (index >= Lists.size()) throw DXF_exception("Entity list ID mismatch");
    list = Lists[index].get();
  }
  DXF_Entity* added = list->Add(std::move(entity));
  // 0 and 256 are the DXF numbers for by block and by layer; such an entity takes the layer's
  // number, which may be negative for a layer that is off.
  if (added->ColorIndex == 0 || added->ColorIndex == 256) added->SetColorIndex(ColorIndex);
  return true;
}

void DXF_Layer::UpdateExtents(Point3D& max, Point3D& min) {
  // Opens one walk for the whole layer, so a block inserted from several lists is measured once.
  TWalk walk;
  for (auto& list : Lists) list->UpdateExtents(max, min);
}

// ---- DXF_Object ------------------------------------------------------------

DXF_Object::DXF_Object(const std::string& name) : Name(name.empty() ? "Untitled" : name) {}

DXF_Object::~DXF_Object() {
  while (!Layers.empty()) Layers.pop_back();
}

// Returns a drawing in either case: when ReadFile gives false it has no layers and keeps the path
// as its name.
std::unique_ptr<DXF_Object> DXF_Object::CreateFromFile(const std::string& path, std::vector<std::string>* skipped) {
  auto drawing = std::make_unique<DXF_Object>(path);
  // the whole path: cut to 255 characters it could name another file
  DXF_Reader reader(path);
  reader.SetSkippedList(skipped);
  if (reader.ReadFile()) {
    const auto slash = path.find_last_of('/');
    drawing->Name = slash == std::string::npos ? path : path.substr(slash + 1);
    drawing->ExtMax = reader.GetExtMax();
    drawing->ExtMin = reader.GetExtMin();
    // The layers change owner here; the reader ends with this function.
    drawing->Layers = reader.ReleaseLayers();
  }
  return drawing;
}

void DXF_Object::SaveToFile(const std::string& path) {
  DXF_Writer writer(path, Layers);
  writer.WriteFile();
}

// Names are compared exactly, including case. An existing layer is handed back when mayExist is
// set and is an error otherwise.
DXF_Layer* DXF_Object::CreateLayer(const std::string& name, bool mayExist) {
  for (auto& layer : Layers)
    if (layer->Name == name) {
      if (!mayExist) throw DXF_exception("Attempted to create layer with existing name");
      return layer.get();
    }
  Layers.push_back(std::make_unique<DXF_Layer>(name));
  return Layers.back().get();
}

// The entity is taken by reference and moved only once the layer is found, so after the exception
// for an unknown layer the caller still owns it.
bool DXF_Object::AddEntityToLayer(std::unique_ptr<DXF_Entity>& entity, const std::string& layerName) {
  for (auto& layer : Layers)
    if (layer->Name == layerName) return layer->AddEntity(std::move(entity));
  throw DXF_exception("Attempted to add to unnamed layer");
}

}  // namespace kelmoria
