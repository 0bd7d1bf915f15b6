/*
 * Fills the scene's material library from picture files below a texture root, from documents, from
 * an older colour table and from a provider's layer data. Pictures that arrive as data are first
 * stored by SaveTexture, and the material is then read back from disk by AddMaterialFromFile, so a
 * file that already exists takes precedence over incoming data. The fixed materials are set up in
 * the constructor, outlast ClearMaterials and are left out of saved documents. The colour table
 * creates no materials; it stores pictures and queues scales in PendingScales, which
 * AddTextureMaterial uses up later.
 */
#include "GLMaterialManager.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "GLMaterialProxyObject.h"
#include "JpgImg.h"
#include "PlannerSceneSlots.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "XMLValueEncodings.h"
#include "qvoException.h"
#include "QtText.h"

namespace kelmoria {

using namespace gl;

std::string NoTextureMaterialName;

namespace {

// Textures under this key lie directly in the texture folder, and their names are used as they
// stand, without ".jpg" being added.
constexpr const char* OwnKey = "TARVIK";

void Message(const std::string& Text) {
  // Without a handler in the slot the text is dropped.
  if (const auto& message = PlannerSceneSlots().MaterialManagerMessage) message(Text);
}

// A lone "/" is kept: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// One path component that stays where it is put.
bool IsPlainComponent(const std::string& s) {
  // The explicit length 3 brings the NUL character into the set; without it the string would end
  // after the backslash.
  return !s.empty() && s != "." && s != ".." && s.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Uses to_chars so that the decimal point does not depend on the locale: 0.5 gives "0.5" and 1
// gives "1".
std::string GeneralNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

// The format is detected from the bytes. Unreadable data yields a null image, which callers have
// to test for.
QImage ReadPicture(const std::string& Bytes) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()), static_cast<int>(Bytes.size()));
  return image;
}

std::string NotAnImage(const std::string& Name) { return _("Die Textur \"") + Name + _("\" ist kein lesbares Bild."); }

}  // namespace

bool TGLMaterialManager::IsFixedMaterial(const std::string& Name) {
  return Name == NoTextureMaterialName || Name == "chrome" || Name == "EditMaterial" || Name == "white_Material";
}

TGLMaterialManager::TGLMaterialManager(const std::string& TextureRoot) {
  VisibleAtRunTime = false;
  // Must be set before AddFixedMaterials, which uses it as the library name. It is a global, so
  // the first manager's translation stays in force for later ones.
  if (NoTextureMaterialName.empty()) NoTextureMaterialName = _("keine Textur");
  // Created before the fixed materials, because AddFixedMaterials already reports to it.
  if (const auto& create = PlannerSceneSlots().CreateMaterialViewer) viewer_ = create(*this);
  AddFixedMaterials();
  root_ = TextureRoot;
  // An explicit TextureRoot wins over the configuration; if the configuration gives nothing or
  // throws, the temp folder is used.
  if (root_.empty() && qvoConfig) {
    try {
      root_ = qvoConfig->TexturPfad();
    } catch (const std::exception&) {
    }
  }
  if (root_.empty()) root_ = TqvoConfig::GetTempDir();
  root_ = WithoutTrailingSlash(root_);
  // mkdir creates a single level, so the parent has to come first in this list.
  for (const char* sub : {"/texture", "/texture/manuf", "/texture/user"}) QDir().mkdir(Q(root_ + sub));
}

TGLMaterialManager::~TGLMaterialManager() {
  if (viewer_) viewer_->ClearMaterial();
}

// The two picture materials exist only if their file is found, while EditMaterial and
// white_Material are created in any case. The program folder is searched before the temp folder.
void TGLMaterialManager::AddFixedMaterials() {
  std::vector<std::string> folders;
  if (qvoConfig) {
    try {
      if (auto p = qvoConfig->ProgrammPfad(); !p.empty()) folders.push_back(WithoutTrailingSlash(p));
    } catch (const std::exception&) {
    }
  }
  folders.push_back(WithoutTrailingSlash(TqvoConfig::GetTempDir()));
  const auto picture = [&](const char* file, QImage& image, std::string& found) {
    for (const auto& f : folders)
      if (image.load(Q(f + "/" + file))) {
        found = f + "/" + file;
        return true;
      }
    return false;
  };
  QImage image;
  std::string file;
  if (picture("noMaterial.jpg", image, file)) {
    auto* m = MaterialLibrary.Add(NoTextureMaterialName);
    m->Material.Texture.Image = image;
    m->Material.Texture.FileName = file;
    m->Material.Texture.Disabled = false;
    m->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
    m->Material.FrontProperties.Ambient = {1, 1, 1, 1};
    if (viewer_) viewer_->AddRecentMaterial(NoTextureMaterialName);
  } else {
    Message(_("noMaterial.jpg nicht gefunden!"));
  }
  // Reusing image leaves the first material's picture intact, as QImage copies share their data
  // only until one of them changes.
  if (picture("Chrome.jpg", image, file)) {
    auto* m = MaterialLibrary.Add("chrome");
    m->Material.Texture.Image = image;
    m->Material.Texture.FileName = file;
    m->Material.Texture.Disabled = false;
    m->Material.Texture.MappingMode = TGLTextureMappingMode::tmmCubeMapReflection;
    m->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
  } else {
    Message(_("Chrome.jpg nicht gefunden!"));
  }
  auto* edit = MaterialLibrary.Add("EditMaterial");
  // Front and back get the same values. The alpha of 0.3 takes effect through the transparency
  // blending mode set below.
  for (auto* p : {&edit->Material.FrontProperties, &edit->Material.BackProperties}) {
    p->Diffuse = {0.8f, 0.9f, 1.0f, 0.3f};
    p->Specular = {1, 1, 1, 1};
    p->Shininess = 40;
  }
  edit->Material.BlendingMode = TGLBlendingMode::bmTransparency;
  auto* white = MaterialLibrary.Add("white_Material");
  for (auto* p : {&white->Material.FrontProperties, &white->Material.BackProperties}) {
    p->Diffuse = {1, 1, 1, 1};
    p->Specular = {1, 1, 1, 1};
    p->Shininess = 40;
  }
}

// ---- texture files

std::string TGLMaterialManager::ManufacturerTextureFile(const std::string& ManufacturerKey, const std::string& FileName) const {
  // An empty result means that key or name cannot be used as a single path component. Key "abc"
  // with "oak.jpg" gives root_/texture/manuf/abc/oak.jpg.
  if (!IsPlainComponent(FileName)) return {};
  if (ManufacturerKey == OwnKey) return root_ + "/texture/" + FileName;
  if (!IsPlainComponent(ManufacturerKey)) return {};
  return root_ + "/texture/manuf/" + ManufacturerKey + "/" + FileName;
}

std::string TGLMaterialManager::DocumentTextureFile(const std::string& FileText) const {
  std::string t = FileText;
  std::replace(t.begin(), t.end(), '\\', '/');
  if (t.empty() || t[0] == '/' || (t.size() >= 2 && t[1] == ':') || t.find('\0') != std::string::npos) return {};
  std::string joined;
  std::size_t start = 0;
  while (start <= t.size()) {
    // Capping end at the text's length lets the last part through; start then becomes size + 1 and
    // ends the loop.
    const auto end = std::min(t.find('/', start), t.size());
    const std::string part = t.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    joined += (joined.empty() ? "" : "/") + part;
  }
  return joined.empty() ? std::string() : root_ + "/" + joined;
}

std::string TGLMaterialManager::FileTextOf(const std::string& FileName) const {
  std::string rel;
  if (FileName.rfind(root_ + "/", 0) == 0) rel = FileName.substr(root_.size() + 1);
  else if (const auto p = FileName.find("texture/"); p != std::string::npos) rel = FileName.substr(p);
  else rel = FileName;
  std::replace(rel.begin(), rel.end(), '/', '\\');
  return rel;
}

bool TGLMaterialManager::SaveTexture(const QImage& Image, const std::string& FileName) const {
  // Cleaning resolves ".." before the prefix test, so a path that climbs out of the root is
  // refused. The "/" in the test keeps a sibling such as "/data2" from matching the root "/data".
  const QString clean = QDir::cleanPath(Q(FileName));
  if (!clean.startsWith(QDir::cleanPath(Q(root_)) + "/")) return false;
  if (QFileInfo::exists(clean)) return true;  // the file on disk wins
  // Manufacturer folders are created here on demand; the constructor makes only the fixed levels.
  QDir().mkpath(QFileInfo(clean).absolutePath());
  return Image.save(clean, "JPEG", 90);
}

// ---- materials

bool TGLMaterialManager::AddMaterialFromFile(const std::string& Name, const std::string& FileName, float ScaleU, float ScaleV) {
  // The library is touched only after the picture has loaded, so a missing or unreadable file
  // returns false without leaving a half-made entry. Exceptions also end as false.
  try {
    if (!QFileInfo::exists(Q(FileName))) return false;
    QImage image;
    if (!image.load(Q(FileName))) return false;
    if (image.width() == 1 && image.height() == 1) {
      // One pixel cannot be filtered: a 2 x 2 picture of its colour, read
      // through the JPEG image control as true colour.
      QColor colour = image.pixelColor(0, 0);
      try {
        QFile f(Q(FileName));
        if (f.open(QIODevice::ReadOnly)) {
          TMemoryStream bytes(f.readAll().toStdString());
          TJPEGxImage jpeg;
          jpeg.SetNumOfColors(TNumOfColors::TrueColor);
          jpeg.LoadFromStream(&bytes);
          const std::uint32_t c = jpeg.Picture().PixelColor(0, 0);
          // The pixel is taken apart as red, green, blue from the top down: 0xFF8000 gives 255,
          // 128, 0.
          colour = QColor(static_cast<int>(c >> 16), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255));
        }
      } catch (const std::exception&) {
        // not JPEG data: the colour Qt read
      }
      QImage bigger(2, 2, QImage::Format_RGB888);
      bigger.fill(colour);
      // The file itself is replaced, so the next load finds 2 x 2 pixels and skips this branch.
      bigger.save(Q(FileName), "JPEG", 90);
      image = bigger;
    }
    auto* m = MaterialLibrary.Add(Name);
    m->Material.Texture.Image = image;
    m->Material.Texture.FileName = FileName;
    m->Material.Texture.Disabled = false;
    m->Material.Texture.TextureMode = TGLTextureMode::tmModulate;
    m->Material.Texture.MappingMode = TGLTextureMappingMode::tmmUser;
    m->TextureScale = {ScaleU, ScaleV, 1};
    for (auto* p : {&m->Material.FrontProperties, &m->Material.BackProperties}) {
      p->Specular = {1, 1, 1, 1};
      p->Shininess = 40;
    }
    m->Material.BlendingMode = TGLBlendingMode::bmOpaque;
    if (viewer_) viewer_->AddRecentMaterial(Name);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Tries the sources from cheapest to dearest: the library, then the file on disk, then the
// provider. Scales queued by LoadLegacyColorTable override the passed ones, but only when the file
// is already on disk.
bool TGLMaterialManager::AddTextureMaterial(const std::string& Name, const std::string& ManufacturerKey,
                                            IArtivonXMaterials* Provider, float ScaleU, float ScaleV, int ArticleIndex) {
  if (FindMaterial(Name)) return true;
  const std::string file = ManufacturerTextureFile(ManufacturerKey, ManufacturerKey == OwnKey ? Name : Name + ".jpg");
  if (file.empty()) return false;
  if (QFileInfo::exists(Q(file))) {
    // PendingScales is a flat list of triples: name, u, v. The test on i + 2 ensures that a whole
    // triple is there before it is read.
    for (std::size_t i = 0; i + 2 < PendingScales.size(); i += 3) {
      if (PendingScales[i] != Name) continue;
      try {
        // Both numbers are parsed before either is assigned, so a bad second value cannot leave a
        // mix of old and new scales.
        const float u = static_cast<float>(XMLStrToFloat(PendingScales[i + 1]));
        const float v = static_cast<float>(XMLStrToFloat(PendingScales[i + 2]));
        ScaleU = u;
        ScaleV = v;
      } catch (const std::exception&) {
      }
      // A triple serves once and is removed even if its numbers were unreadable. A later triple of
      // the same name stays in the list.
      PendingScales.erase(PendingScales.begin() + static_cast<long>(i), PendingScales.begin() + static_cast<long>(i) + 3);
      break;
    }
    AddMaterialFromFile(Name, file, ScaleU, ScaleV);
    return true;
  }
  if (!Provider) return false;
  const std::string bytes = Provider->vqvox_ArticleFOSMaterial(ArticleIndex, Name);
  if (bytes.empty()) return false;
  const QImage image = ReadPicture(bytes);
  if (image.isNull()) return false;
  if (!QFileInfo::exists(Q(file)) && SaveTexture(image, file)) AddMaterialFromFile(Name, file, ScaleU, ScaleV);
  return true;
}

// Looks only in the library and on disk. ImportODBLayersBitmaps takes false as the sign that the
// bitmap has to be requested.
bool TGLMaterialManager::AddManufacturerMaterial(const std::string& Name, const std::string& FileName,
                                                 const std::string& ManufacturerKey, float ScaleU, float ScaleV) {
  if (FindMaterial(Name)) return true;
  const std::string file = ManufacturerTextureFile(ManufacturerKey, FileName);
  return !file.empty() && AddMaterialFromFile(Name, file, ScaleU, ScaleV);
}

// Gives no sign of failure: a null picture, an unusable name or a failed save simply adds nothing.
// If the file already exists, Image is ignored and the material shows the file's picture.
void TGLMaterialManager::AddImageMaterial(const std::string& Name, const std::string& ManufacturerKey, float ScaleU, float ScaleV,
                                          const std::string& FileName, const QImage& Image) {
  if (Image.isNull()) return;
  try {
    const std::string file = ManufacturerTextureFile(ManufacturerKey, FileName);
    if (file.empty() || !SaveTexture(Image, file)) return;
    AddMaterialFromFile(Name, file, ScaleU, ScaleV);
  } catch (const std::exception&) {
  }
}

void TGLMaterialManager::ClearMaterials() {
  // Backwards, because deleting moves the later entries. The name is copied first, since the entry
  // it belongs to is about to go.
  for (int i = MaterialLibrary.Count() - 1; i >= 0; --i) {
    const std::string name = MaterialLibrary.Materials(i)->Name;
    if (!IsFixedMaterial(name)) MaterialLibrary.Delete(name);
  }
  if (viewer_) {
    viewer_->ClearMaterial();
    viewer_->AddRecentMaterial(NoTextureMaterialName);
  }
}

void TGLMaterialManager::TakeFrom(TGLMaterialManager& Other) {
  MaterialLibrary = std::move(Other.MaterialLibrary);
  // Assigning a fresh library puts Other into a defined state after the move. It then holds no
  // materials, not even the fixed ones, which have moved here with the rest.
  Other.MaterialLibrary = TGLMaterialLibrary();
  PendingScales = std::move(Other.PendingScales);
  Other.PendingScales.clear();
  if (!viewer_) return;
  // The viewer's list still names the old library's materials, so it is rebuilt, starting with the
  // no-texture entry as in ClearMaterials.
  viewer_->ClearMaterial();
  viewer_->AddRecentMaterial(NoTextureMaterialName);
  for (int i = 0; i < MaterialLibrary.Count(); ++i)
    if (!IsFixedMaterial(MaterialLibrary.Materials(i)->Name)) viewer_->AddRecentMaterial(MaterialLibrary.Materials(i)->Name);
}

// ---- older colour table

bool TGLMaterialManager::LoadLegacyColorTable(const TLegacyLines& Lines) {
  // Collects every "farbtab" block in the lines. Pictures go to disk and scales into the queue;
  // materials appear only when AddTextureMaterial asks for them by name.
  TLegacyLines block;
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "data_begin farbtab") continue;
    std::string key, name;
    // Scales that a block leaves out stay at 1.
    double u = 1, v = 1;
    QImage picture;
    if (!ExtractDataBlock(Lines, block, "farbtab", i)) continue;
    for (const auto& l : block) {
      bool ok = true;
      if (LegacyKeyIs(l, "farbtab.hersteller=")) ok = GetValueShortString(l, key, 255);
      else if (LegacyKeyIs(l, "farbtab.name=")) ok = GetValueShortString(l, name, 255);
      else if (LegacyKeyIs(l, "farbtab.vscale=")) ok = GetValueFloat(l, v);
      else if (LegacyKeyIs(l, "farbtab.uscale=")) ok = GetValueFloat(l, u);
      else if (LegacyKeyIs(l, "farbtab.bitmap=")) {
        TMemoryStream bytes;
        ok = GetValueStream(l, bytes);
        picture = ReadPicture(bytes.DataString());
        // An empty bitmap passes silently; only data that is there but cannot be decoded is
        // reported.
        if (picture.isNull() && bytes.Size() > 0) Message(NotAnImage(name));
      }
      // One unreadable value ends the whole table. Pictures and scales of the blocks before it
      // remain stored.
      if (!ok) return false;
    }
    if (!name.empty() && !picture.isNull()) {
      const std::string file = ManufacturerTextureFile(key, key == OwnKey ? name : name + ".jpg");
      if (file.empty()) Message(_("Ungültiger Texturname: ") + key + " / " + name);
      else SaveTexture(picture, file);
    }
    // Queued even when the block brought no picture, since the file may already be on disk. The
    // three entries must stay together and in this order, because AddTextureMaterial steps through
    // the list in threes.
    PendingScales.push_back(name);
    PendingScales.push_back(GeneralNumber(u));
    PendingScales.push_back(GeneralNumber(v));
  }
  return true;
}

// ---- XML

void TGLMaterialManager::SaveMaterialsToXML(pugi::xml_node Materials, const TGLLibMaterial& Material, bool Embed) const {
  auto m = Materials.append_child("material");
  m.append_attribute("name") = Material.Name.c_str();
  const std::string& file = Material.Material.Texture.FileName;
  m.append_child("file").text() = FileTextOf(file).c_str();
  m.append_child("scale").text() = Vector3ToXMLStr(Material.TextureScale).c_str();
  // Without embedding, only the path text and the scale are stored, so the reader needs the
  // picture file in place.
  if (!Embed || file.empty()) return;
  TMemoryStream bytes;
  QFile f(Q(file));
  // The file's bytes are taken as they are, which avoids compressing a JPEG a second time. Only if
  // the file cannot be opened is the picture in memory encoded afresh.
  if (f.open(QIODevice::ReadOnly)) {
    bytes.DataString() = f.readAll().toStdString();
  } else {
    QByteArray a;
    QBuffer buffer(&a);
    buffer.open(QIODevice::WriteOnly);
    Material.Material.Texture.Image.save(&buffer, "JPEG", 90);
    bytes.DataString() = a.toStdString();
  }
  bytes.SetPosition(0);
  m.append_child("jpeg").text() = StreamToXMLStr(bytes).c_str();
}

void TGLMaterialManager::SaveToXML(pugi::xml_node Node, bool Embed) const {
  auto materials = Node.append_child("materialmanager").append_child("materials");
  for (int i = 0; i < MaterialLibrary.Count(); ++i) {
    const TGLLibMaterial& m = *MaterialLibrary.Materials(i);
    // "_copy" counts anywhere in the name, so "oak_copy2" is left out as well.
    if (IsFixedMaterial(m.Name) || m.Name.find("_copy") != std::string::npos) continue;
    SaveMaterialsToXML(materials, m, Embed);
  }
}

// Writes in the order of Names and skips those without a material. A name listed twice is written
// twice, so callers should pass each one once.
void TGLMaterialManager::SaveUsedToXML(const std::vector<std::string>& Names, pugi::xml_node Node, bool Embed) const {
  auto materials = Node.append_child("materialmanager").append_child("materials");
  for (const auto& n : Names) {
    const TGLLibMaterial* m = FindMaterial(n);
    if (!m || IsFixedMaterial(n) || n.find("_copy") != std::string::npos) continue;
    SaveMaterialsToXML(materials, *m, Embed);
  }
}

// The two kinds of bad input differ: an unusable path is reported and only this material is
// skipped, while an undecodable embedded picture throws and so ends the loading loop of the
// caller.
void TGLMaterialManager::LoadMaterialsFromXML(pugi::xml_node Material) {
  const std::string name = Material.attribute("name").value();
  const std::string text = Material.child("file").text().get();
  const std::string file = DocumentTextureFile(text);
  if (file.empty()) {
    Message(_("Ungültiger Texturpfad im Dokument: ") + text);
    return;
  }
  TXMLVector3 scale{1, 1, 1};
  if (auto s = Material.child("scale")) XMLStrToVector3(s.text().get(), scale);
  if (auto jpeg = Material.child("jpeg")) {
    const QImage picture = ReadPicture(XMLStrToStream(jpeg.text().get())->DataString());
    // Checked before saving, so a broken picture never reaches the disk.
    if (picture.isNull()) throw Tqvo_exception(NotAnImage(name));
    SaveTexture(picture, file);
  }
  // Reads from disk rather than from the embedded data, so an existing file with this path decides
  // what is shown.
  AddMaterialFromFile(name, file, scale[0], scale[1]);
}

void TGLMaterialManager::LoadFromXML(pugi::xml_node Section) {
  ClearMaterials();
  for (auto m : Section.child("materials").children("material")) LoadMaterialsFromXML(m);
}

// Unlike LoadFromXML this keeps the present materials, and a name that is already known keeps its
// current look.
void TGLMaterialManager::LoadBlockXML(pugi::xml_node Section) {
  for (auto m : Section.child("materials").children("material"))
    if (!FindMaterial(m.attribute("name").value())) LoadMaterialsFromXML(m);
}

// ---- ODB layers and bitmaps of the configurator control

namespace {

// The fallback covers only an absent element; one that is present but empty gives "".
std::string ChildText(pugi::xml_node n, const char* name, const char* missing) {
  auto c = n.child(name);
  return c ? c.text().get() : missing;
}

// Whole numbers separated by ",", blanks skipped; false on a bad value.
bool WholeNumbers(const std::string& Text, std::vector<long>& Values) {
  // For example "255, 0,,12" gives 255, 0 and 12, as empty parts are skipped. "1.5" fails because
  // parsing stops at the point. On failure Values may hold the numbers read so far.
  Values.clear();
  std::size_t start = 0;
  while (start <= Text.size()) {
    const auto end = std::min(Text.find(',', start), Text.size());
    std::string part = Text.substr(start, end - start);
    start = end + 1;
    part.erase(std::remove(part.begin(), part.end(), ' '), part.end());
    if (part.empty()) continue;
    long v = 0;
    const auto r = std::from_chars(part.data(), part.data() + part.size(), v);
    if (r.ec != std::errc() || r.ptr != part.data() + part.size()) return false;
    Values.push_back(v);
  }
  return true;
}

// Reads pairs of digits, so "4A6b" gives the bytes 0x4A and 0x6B. The first bad pair ends the
// reading but keeps what came before, and an odd last digit is ignored.
std::string HexToBytes(const std::string& Hex) {
  std::string out;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) {
    const int a = digit(Hex[i]), b = digit(Hex[i + 1]);
    if (a < 0 || b < 0) break;
    out += static_cast<char>(a * 16 + b);
  }
  return out;
}

// Removes spaces only; tabs and line breaks stay.
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

// Works in two rounds: the first asks the provider to describe the layers, the second fetches the
// bitmaps that are neither in the library nor on disk. The results go into Layers, and finish then
// passes them on to the objects.
void TGLMaterialManager::ImportODBLayersBitmaps(int ArticleIndex, IArtivonXMaterials* Provider,
                                                std::vector<TOFMLLayerRecord>& Layers) {
  std::string lastKey;
  // lastKey is complete once the request is built, so records without a key share the last
  // non-empty key of the list.
  const auto keyOf = [&](const TOFMLLayerRecord& r) { return r.ManufacturerKey.empty() ? lastKey : r.ManufacturerKey; };
  const auto finish = [&] {
    for (auto& r : Layers) {
      // A name without a material is cleared, so that objects do not refer to something the
      // library lacks; they then show the plain colour.
      if (!FindMaterial(r.MaterialName)) r.MaterialName.clear();
      // Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0, each divided by
      // 255.
      const float red = (r.Color & 255) / 255.0f, green = (r.Color >> 8 & 255) / 255.0f, blue = (r.Color >> 16 & 255) / 255.0f;
      for (auto* p : r.Objects) {
        p->Rauto = r.AutoRotation;
        p->SetMaterialName(r.MaterialName);
        p->Material.FrontProperties.Diffuse = {red, green, blue, 1};
        // These flags are only switched on; an object that already has one keeps it when the
        // record says false.
        if (r.Transparent) p->SetTransparent(true);
        if (r.Multitexture) p->SetMultiTexture(true);
      }
    }
  };
  try {
    pugi::xml_document request;
    auto root = request.append_child("XML");
    root.append_attribute("type") = "Kelmoria ODB Layers";
    root.append_attribute("version") = 1;
    for (const auto& r : Layers) {
      auto e = root.append_child("odbLaI");
      e.append_child("OLa").text() = r.LayerName.c_str();
      e.append_child("OMa").text() = r.MaterialName.c_str();
      e.append_child("OMs").text() = r.OMs.c_str();
      e.append_child("OSs").text() = r.OSs.c_str();
      if (!r.ManufacturerKey.empty()) lastKey = r.ManufacturerKey;
    }
    std::ostringstream text;
    request.save(text, "", pugi::format_raw);
    // Without a provider the request serves as its own answer: layer and material names come back
    // unchanged, while bitmap names, which the request does not contain, end up empty.
    const std::string reply = Provider ? Provider->vqvox_ArticleOCDLayerXML(ArticleIndex, text.str()) : text.str();
    pugi::xml_document answer;
    answer.load_string(reply.c_str());
    for (auto e : answer.child("XML").children("odbLaI")) {
      const std::string layer = e.child("OLa").text().get();
      // No break after a match, because several records may carry the same layer name and each
      // needs the answer.
      for (auto& r : Layers) {
        if (r.LayerName != layer) continue;
        r.MaterialName = e.child("OMa").text().get();
        r.BitmapName = e.child("ONa").text().get();
        r.BitmapType = e.child("OBt").text().get();
        r.Path = e.child("OPa").text().get();
        r.ScaleU = e.child("OSu") ? StrToFloatNaN(e.child("OSu").text().get()) : 1;
        r.ScaleV = e.child("OSv") ? StrToFloatNaN(e.child("OSv").text().get()) : 1;
        r.AutoRotation = std::string(e.child("OMP").text().get()) == "rauto";
        r.OMs = e.child("OMs").text().get();
        r.OSs = e.child("OSs").text().get();
        const float otr = e.child("OTr") ? StrToFloatNaN(e.child("OTr").text().get()) : 0;
        // Up to 0.2 the layer counts as opaque. Above that it turns transparent only without a
        // bitmap; with one, the flag keeps its earlier value.
        if (otr <= 0.2f) r.Transparent = false;
        else if (Trimmed(r.BitmapName).empty()) r.Transparent = true;
        std::vector<long> values;
        const float opl = e.child("OPL") ? StrToFloatNaN(e.child("OPL").text().get()) : 1;
        const float orf = e.child("ORf") ? StrToFloatNaN(e.child("ORf").text().get()) : 1;
        r.Multitexture = false;
        // Set when one of the three components, scaled by both factors, reaches 20: 100 with
        // factors 0.5 and 0.5 gives 25 and counts, with 0.5 and 0.3 it gives 15 and does not. The
        // fallback "0" yields a single value and so leaves the flag false.
        if (WholeNumbers(ChildText(e, "OCS", "0"), values) && values.size() >= 3)
          for (int k = 0; k < 3; ++k)
            if (values[static_cast<std::size_t>(k)] * opl * orf >= 20) {
              r.Multitexture = true;
              break;
            }
        if (WholeNumbers(ChildText(e, "OCD", ""), values) && values.size() >= 3) {
          const auto byte = [](long v) { return static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)); };
          // Values are clamped before packing: "300,-5,16" becomes 255, 0, 16 and is stored as
          // 0x1000FF.
          r.Color = byte(values[0]) | byte(values[1]) << 8 | byte(values[2]) << 16;
        } else if (!r.HasColor) {
          // Middle grey, used only if the record had no colour of its own before.
          r.Color = 128 | 128 << 8 | 128 << 16;
        }
        r.MaterialType = XMLStrToInt(ChildText(e, "OMT", "0"));
      }
    }
    std::vector<TOFMLBitmapRecord> wanted;
    for (auto& r : Layers) {
      if (r.BitmapName.empty()) continue;
      if (AddManufacturerMaterial(r.MaterialName, r.BitmapName + ".jpg", keyOf(r), r.ScaleU, r.ScaleV)) continue;
      // Layers that share a bitmap and key lead to one request entry.
      const bool known = std::any_of(wanted.begin(), wanted.end(), [&](const TOFMLBitmapRecord& b) {
        return b.BitmapName == r.BitmapName && b.ManufacturerKey == keyOf(r);
      });
      if (!known) wanted.push_back({r.BitmapName, r.BitmapType, keyOf(r), "", r.OMs, r.OSs});
    }
    if (!wanted.empty() && Provider) {
      pugi::xml_document bitmaps;
      auto broot = bitmaps.append_child("XML");
      broot.append_attribute("type") = "Kelmoria ODB Bitmaps";
      broot.append_attribute("version") = 1;
      for (const auto& b : wanted) {
        auto e = broot.append_child("odbBmI");
        e.append_child("ONa").text() = b.BitmapName.c_str();
        e.append_child("OBt").text() = b.BitmapType.c_str();
        e.append_child("OMs").text() = b.OMs.c_str();
        e.append_child("OSs").text() = b.OSs.c_str();
      }
      std::ostringstream btext;
      bitmaps.save(btext, "", pugi::format_raw);
      pugi::xml_document breply;
      breply.load_string(Provider->vqvox_ArticleOCDBitmapXML(ArticleIndex, btext.str()).c_str());
      for (auto e : breply.child("XML").children("odbBmI")) {
        const std::string name = e.child("ONa").text().get();
        for (auto& r : Layers) {
          // Matched by bitmap name, so one delivered picture can serve several layers, each under
          // its own material name.
          if (r.BitmapName != name) continue;
          // Inside the loop, so that one failing bitmap does not stop the others.
          try {
            const std::string bytes = HexToBytes(e.child("OBB").text().get());
            // Records that share a material name need it added only once; the later ones are
            // skipped here.
            if (bytes.empty() || FindMaterial(r.MaterialName)) continue;
            // Windows bitmaps, Targa, PNG and JPEG all arrive as pictures.
            AddImageMaterial(r.MaterialName, keyOf(r), r.ScaleU, r.ScaleV, r.BitmapName + ".jpg", ReadPicture(bytes));
          } catch (const std::exception&) {
          }
        }
      }
    }
  } catch (...) {
    // Objects get their colours and checked material names even after a failure, from whatever the
    // records hold by then. The exception still reaches the caller.
    finish();
    throw;
  }
  finish();
}

// ---- default pictures

void WriteDefaultMaterialPictures(const std::string& Folder) {
  // Creates the two pictures that AddFixedMaterials looks for, so it has to run before a manager
  // is constructed if they are to be found. Files already present are left alone.
  const QString dir = Q(WithoutTrailingSlash(Folder));
  QDir().mkpath(dir);
  if (!QFileInfo::exists(dir + "/noMaterial.jpg")) {
    // A light square with a cross: "nothing chosen".
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(QColor(235, 235, 235));
    QPainter p(&image);
    p.setPen(QPen(QColor(160, 160, 160), 3));
    p.drawLine(8, 8, 56, 56);
    p.drawLine(56, 8, 8, 56);
    // The painter has to let go of the image before it is saved.
    p.end();
    image.save(dir + "/noMaterial.jpg", "JPEG", 90);
  }
  if (!QFileInfo::exists(dir + "/Chrome.jpg")) {
    // A grey sky over a dark horizon, as a polished metal mirrors it.
    QImage image(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < 64; ++y) {
      // The brightness falls from 250 in the top row to 157 in row 31, jumps to 90 at row 32 and
      // climbs to 152 at the bottom. The blue tint adds 8, hence the cap at 255 for the brightest
      // rows.
      const int v = y < 32 ? 250 - y * 3 : 90 + (y - 32) * 2;
      for (int x = 0; x < 64; ++x) image.setPixelColor(x, y, QColor(v, v, std::min(255, v + 8)));
    }
    image.save(dir + "/Chrome.jpg", "JPEG", 90);
  }
}

}  // namespace kelmoria
