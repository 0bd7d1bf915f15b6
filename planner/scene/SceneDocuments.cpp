/*
 * Turns a whole plan or a block into a bzip2-packed XML stream and back. Saving a scene captures
 * the manager's and the process-wide values into a settings struct, writes the XML as text and
 * packs it. Loading expands the data under a size limit, parses it in place, checks type and
 * version, and converts the settings before the manager's sections are loaded; the settings are
 * applied last. One table of keys, pointing straight at the global defaults, drives capturing,
 * applying, writing and reading of the object defaults.
 */
#include "SceneDocuments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "GLBase.h"
#include "GLMaterialManager.h"
#include "GLObjectGeometry.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "XMLValueEncodings.h"
#include "qvoException.h"

namespace kelmoria {

// 1073741824 bytes, or 1 GiB. The cast before the shift keeps the arithmetic in 64 bits.
std::int64_t MaxExpandedDocumentBytes = std::int64_t(1) << 30;

namespace {

// Inches per metre: 1 m is 39.370079 inches, so metres times kInch times 100 gives hundredths of
// an inch.
constexpr double kInch = 39.370079;

// ---- object defaults of the block
enum TGroup { gMain, gContour, gPattern, gAfter };

// One object default and the global it lives in. Exactly one of Int and Colour is set; the code
// tests Int and otherwise dereferences Colour, so a row with neither would crash. Required counts
// only when reading, and only if the row's group is in the block.
struct TDefaultKey {
  const char* Key;
  TGroup Group;
  bool Required;
  int* Int;
  std::uint32_t* Colour;
};

// In writing order; the first key of a group opens it.
const std::vector<TDefaultKey>& DefaultKeys() {
  auto& o = ObjectDefaults;
  auto& p = PlannerDefaults;
  auto& x = PlannerDefaults;
  // Built once on the first call. The rows hold addresses, not values, so a later change of a
  // global shows up without rebuilding the table. Moving a row changes the order of the written
  // elements.
  static const std::vector<TDefaultKey> keys = {
      {"graphics_color_2d", gMain, true, nullptr, &p.Color2D},
      {"graphics_color_3d", gMain, true, nullptr, &p.Color3D},
      {"primitives_color_2d", gMain, true, nullptr, &p.Primitive2DColor},
      {"primitives_color_3d", gMain, true, nullptr, &p.Primitive3DColor},
      {"primitives_color_3d_2d", gMain, false, nullptr, &x.Primitive3D2DColor},
      {"primitives_height_3d", gMain, true, &o.PrimitiveHeight, nullptr},
      {"text_color", gMain, true, nullptr, &p.TextColor},
      {"text_height", gMain, true, &o.TextHeight, nullptr},
      {"wall_color_2d", gMain, true, nullptr, &x.WallColor2D},
      {"wall_color_3d", gMain, true, nullptr, &x.WallColor3D},
      {"wall_height", gMain, true, &o.WallHeight, nullptr},
      {"wall_fangradius", gMain, true, &o.WallSnapRadius, nullptr},
      {"fenster_width", gMain, true, &o.WindowWidth, nullptr},
      {"fenster_height", gMain, true, &o.WindowHeight, nullptr},
      {"fenster_bruestung", gMain, true, &o.WindowParapet, nullptr},
      {"tuer_width", gMain, true, &o.DoorWidth, nullptr},
      {"tuer_height", gMain, true, &o.DoorHeight, nullptr},
      {"tuer_bruestung", gMain, true, &o.DoorParapet, nullptr},
      {"graphics_color_kontur", gContour, true, nullptr, &p.ContourColor},
      {"graphics_staerke_kontur", gContour, true, &p.ContourWidth, nullptr},
      {"primitives_color_kontur_2d", gContour, true, nullptr, &x.PrimitiveContour2DColor},
      {"primitives_staerke_kontur_2d", gContour, true, &x.PrimitiveContour2DWidth, nullptr},
      {"primitives_color_kontur_3d", gContour, true, nullptr, &x.PrimitiveContour3DColor},
      {"primitives_staerke_kontur_3d", gContour, true, &x.PrimitiveContour3DWidth, nullptr},
      {"graphics_pattern_2d", gPattern, true, &p.Pattern2D, nullptr},
      {"primitives_pattern_2d", gPattern, true, &x.Primitive2DPattern, nullptr},
      {"primitives_pattern_3d", gPattern, true, &x.Primitive3DPattern, nullptr},
      {"wall_pattern_2d", gPattern, true, &x.WallPattern2D, nullptr},
      {"room_color_2d", gPattern, true, nullptr, &x.RoomColor2D},
      {"room_color_3d", gPattern, true, nullptr, &x.RoomColor3D},
      {"room_pattern_2d", gPattern, true, &x.RoomPattern2D, nullptr},
      {"dimension_dist", gAfter, false, &o.DimensionDistance, nullptr},
  };
  return keys;
}

// Colours widen from unsigned 32 bits, so 0xFFFFFFFF is written as 4294967295 and not as -1.
std::int64_t DefaultValue(const TDefaultKey& k) { return k.Int ? *k.Int : static_cast<std::int64_t>(*k.Colour); }

// ---- explicit readers: each says what a missing value means
class TBlockReader {
 public:
  explicit TBlockReader(pugi::xml_node Block) : block_(Block) {}

  // An empty element counts as present; its text is then "" and a required number in it fails.
  bool Has(const char* Key) const { return bool(block_.child(Key)); }
  std::optional<std::string> Text(const char* Key) const {
    auto n = block_.child(Key);
    if (!n) return std::nullopt;
    return std::string(n.child_value());
  }
  // Accepts true and false in any letter case, or an integer where everything but 0 is true. A
  // missing element and an unreadable text both give nullopt; callers that must tell them apart
  // use Bool.
  std::optional<bool> TryBool(const char* Key) const {
    auto t = Text(Key);
    if (!t) return std::nullopt;
    std::string s = *t;
    // The unsigned char parameter matters: tolower on a negative char is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "true") return true;
    if (s == "false") return false;
    std::int64_t v = 0;
    if (ParseInt(*t, v)) return v != 0;
    return std::nullopt;
  }
  bool Bool(const char* Key) const {
    auto v = TryBool(Key);
    if (!v) Fail(Key);
    return *v;
  }
  // Absent stands in for a missing element only. One that is there but unreadable still raises.
  bool Bool(const char* Key, bool Absent) const { return Has(Key) ? Bool(Key) : Absent; }
  std::int64_t Int(const char* Key) const {
    auto t = Text(Key);
    std::int64_t v = 0;
    if (!t || !ParseInt(*t, v)) Fail(Key);
    return v;
  }
  // Optional means the element may be missing, not that it may be malformed: a present value goes
  // through Int and can raise.
  std::optional<std::int64_t> OptInt(const char* Key) const {
    if (!Has(Key)) return std::nullopt;
    return Int(Key);
  }
  float Float(const char* Key) const {
    auto t = Text(Key);
    if (!t) Fail(Key);
    // Anything the conversion throws as a std::exception is turned into the same message naming
    // the key. NaN and infinity are refused too, since they would spread through later geometry.
    try {
      const double v = XMLStrToFloat(*t);
      if (!std::isfinite(v)) Fail(Key);
      return static_cast<float>(v);
    } catch (const std::exception&) {
      Fail(Key);
    }
  }

  // Being noreturn, it lets the readers above go on using the value after the check without a
  // dummy return.
  [[noreturn]] static void Fail(const char* Key) {
    throw Tqvo_exception(_("Eine Voreinstellung der Planung fehlt oder ist ungültig: ") + Key);
  }

 private:
  static bool ParseInt(const std::string& Text, std::int64_t& Value) {
    const char* b = Text.data();
    const char* e = b + Text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    // from_chars accepts a minus sign but no plus, so a leading plus is dropped by hand.
    if (b < e && *b == '+') ++b;
    auto [end, ec] = std::from_chars(b, e, Value);
    // The whole trimmed text must be used up: " 42 " gives 42, while "12mm", an empty text and a
    // number beyond 64 bits all fail.
    return ec == std::errc() && end == e && b < e;
  }

  pugi::xml_node block_;
};

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int ToInt(std::int64_t V) {
  return static_cast<int>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

// "\texture\..." of a texture file, with either separator.
std::string TexturePart(const std::string& FileName) {
  for (const char* marker : {"\\texture\\", "/texture/"})
    if (auto p = FileName.find(marker); p != std::string::npos) return FileName.substr(p);
  return FileName;
}

// A relative path below the user folder: no parent steps, no absolute or
// drive part; "" when the document's text is not one.
std::string SafeUserRelative(std::string Path) {
  // Backslashes are unified first, otherwise the split into parts below would miss them on
  // platforms where they are ordinary characters.
  std::replace(Path.begin(), Path.end(), '\\', '/');
  while (!Path.empty() && Path.front() == '/') Path.erase(0, 1);
  // A colon anywhere rejects the path, which covers drive parts such as "C:".
  if (Path.empty() || Path.find(':') != std::string::npos) return {};
  for (const auto& part : std::filesystem::path(Path))
    if (part == "..") return {};
  return Path;
}

// Needs the manager's sections to be loaded already, because a material found in the library by
// name takes precedence over a file in the user folder.
void BindFloorMaterial(TGLSceneManager& Manager, const TSceneSettings& S) {
  if (!Manager.Floor || !Manager.MaterialManager) return;
  auto& mat = Manager.Floor->Material;
  if (S.FloorMaterial.empty()) {
    mat.LibMaterialName.clear();
    return;
  }
  auto* lib = Manager.MaterialManager;
  // The folder given in the settings wins over the configured one; with neither, no file is looked
  // up.
  const std::string folder = !S.UserFolder.empty() ? S.UserFolder : qvoConfig ? qvoConfig->UserPfad() : std::string();
  if (!lib->FindMaterial(S.FloorMaterial) && !folder.empty()) {
    // Without a stored path the material name itself is taken as a file name below texture/user.
    const std::string rel =
        SafeUserRelative(S.FloorMaterialPath.empty() ? "texture/user/" + S.FloorMaterial : S.FloorMaterialPath);
    const std::string file = rel.empty() ? std::string() : folder + "/" + rel;
    // With an error code, is_regular_file reports an unreadable path as false instead of throwing
    // in the middle of a load.
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) lib->AddMaterialFromFile(S.FloorMaterial, file, 1, 1);
  }
  // Asks the library again, since the file may have been missing or not added. An unresolved name
  // is cleared rather than left pointing at nothing.
  mat.LibMaterialName = lib->FindMaterial(S.FloorMaterial) ? S.FloorMaterial : std::string();
  if (!mat.LibMaterialName.empty()) mat.MaterialLibrary = &lib->MaterialLibrary;
}

// Shows the caption at 0, then the share of Total the stream has processed.
TBZProgressEvent Reporter(const std::string& Caption, std::int64_t Total, const TDocumentProgress& OnProgress) {
  // An empty callback gives an empty event. The lambda below copies its captures because it is
  // called after this function has returned.
  if (!OnProgress) return {};
  OnProgress(Caption, 0);
  return [Caption, Total, OnProgress](TStream& Sender) { OnProgress(Caption, ProgressPercent(Sender.Position(), Total)); };
}

// Expands and parses a compressed document; the root when it is of the
// type, else an empty node with Message set. The expanded text is parsed
// where it stands, so Text must outlive Doc.
pugi::xml_node ReadDocument(TStream& Source, std::string& Text, pugi::xml_document& Doc, const char* Type,
                            const TDocumentProgress& OnProgress, std::string& Message) {
  TMemoryStream plain;
  // Not derived from std::exception, so exceeding the limit stays apart from the damage errors
  // below and gets its own message.
  struct TTooLarge {};
  try {
    const TBZProgressEvent report = Reporter(_("Dekomprimierung"), Source.Size(), OnProgress);
    BZDecompressStream(&Source, &plain, [&report](TStream& Sender) {
      if (Sender.Position() > MaxExpandedDocumentBytes) throw TTooLarge{};
      if (report) report(Sender);
    });
  } catch (const TTooLarge&) {
    throw Tqvo_exception(_("Die Daten sind entpackt zu groß, um als Planung gelesen zu werden."));
  } catch (const std::exception&) {
    throw Tqvo_exception(_("Die Daten sind beschädigt, unvollständig oder nicht bzip2-komprimiert."));
  }
  Text = std::move(plain.DataString());
  // The parser writes into this buffer and its nodes point into it, so the string must not be
  // changed or moved while Doc is in use.
  if (!Doc.load_buffer_inplace(Text.data(), Text.size())) throw Tqvo_exception(_("Die Daten enthalten kein lesbares XML."));
  auto root = Doc.child("XML");
  // Another type, or no XML root at all, is a soft failure with a message, whereas damage and a
  // newer version raise.
  if (!root || std::string(root.attribute("type").value()) != Type) {
    Message = std::string(Type) == kSceneDocumentType ? _("Die Datei ist kein Szenendokument.")
                                                       : _("Die Datei ist kein Blockdokument.");
    return {};
  }
  // A missing version attribute counts as the current version; older numbers pass.
  if (root.attribute("version").as_int(kDocumentVersion) > kDocumentVersion)
    throw Tqvo_exception(_("Das Dokument stammt aus einer neueren Programmversion und kann nicht gelesen werden. "
                           "Formatversion: ") +
                         root.attribute("version").value());
  return root;
}

// The document of the type written straight to text (no tree of it is
// built), then packed.
template <class F>
void WriteCompressed(const char* Type, TStream& Target, const TDocumentProgress& OnProgress, F Fill) {
  std::string text;
  TXMLTextWriter writer(text);
  auto root = writer.Root("XML");
  // The attributes belong to the start tag, so they must be set before Fill adds the first child.
  root.append_attribute("type", Type);
  root.append_attribute("version", std::to_string(kDocumentVersion));
  Fill(root);
  // Must come before the text is moved into the stream below, as the writer still completes it
  // here.
  writer.Finish();
  TMemoryStream plain(std::move(text));
  BZCompressStream(&plain, &Target, Reporter(_("Komprimierung"), plain.Size(), OnProgress));
}

}  // namespace

int ProgressPercent(std::int64_t Processed, std::int64_t Total) {
  // An empty or unknown total reports 0 and avoids the division by zero.
  if (Total <= 0) return 0;
  const float share = static_cast<float>(Processed) / static_cast<float>(Total) * 100.0f;
  // With the default rounding mode halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of
  // 8 is 37.5 and gives 38. The clamp catches a position beyond the total.
  return static_cast<int>(std::clamp(std::nearbyint(share), 0.0f, 100.0f));
}

bool MultitextureForAdapter(const std::string& GraphicsCardName) {
  std::string s = GraphicsCardName;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  // The trailing blank in the first two patterns means more text has to follow, so a name that
  // ends right there does not match. An empty name gives false.
  return s.find("ati ") != std::string::npos || s.find("nvidia ") != std::string::npos ||
         s.find("firepro") != std::string::npos;
}

// Fields whose source is missing, such as the grid, floor or room manager, keep what the caller
// passed in.
void CaptureSceneSettings(const TGLSceneManager& M, TSceneSettings& S) {
  S.UseInch = qvoConfig ? qvoConfig->UseInch() : ObjectDefaults.Inch;
  S.PrintLandscape = M.PrintLandscape;
  if (M.Grid) {
    // Scale is the grid's extent over the paper width: 29.7 over 0.297 gives 100, a plan of 1 :
    // 100. A paper width of 0 leaves the scale alone.
    if (PaperWidth > 0) S.Scale = static_cast<int>(std::lround(M.Grid->XSamplingScale.Max / PaperWidth));
    S.GridStep = M.Grid->XSamplingScale.Step;
    S.UseGrid = M.Grid->UseGrid;
    S.ShowGrid = M.Grid->Visible;
  }
  S.RotAngle = M.RotAngle;
  // The manager holds metres, the settings whole units: 0.01 m becomes 10 mm, or 39 hundredths of
  // an inch (39.37 rounded).
  S.KeyMoveDistance = static_cast<int>(std::lround(M.KeyMoveDistance * (S.UseInch ? kInch * 100 : 1000)));
  if (M.Floor) {
    S.FloorColor = VectorToColor(M.Floor->Material.FrontProperties.Diffuse);
    S.FloorMaterial = M.Floor->Material.LibMaterialName;
    // Cleared first so that the path of an earlier material cannot stay beside a new name.
    S.FloorMaterialPath.clear();
    if (!S.FloorMaterial.empty() && M.MaterialManager)
      if (auto* lm = M.MaterialManager->FindMaterial(S.FloorMaterial); lm && !lm->Material.Texture.FileName.empty())
        S.FloorMaterialPath = TexturePart(lm->Material.Texture.FileName);
  }
  if (M.RoomManager) S.ShowWalls = M.RoomManager->Visible;
  S.Defaults.clear();
  for (const auto& k : DefaultKeys()) S.Defaults[k.Key] = DefaultValue(k);
  S.TextFont = PlannerDefaults.TextFont;
  S.PaperWidth = PaperWidth;
  S.PaperHeight = PaperHeight;
}

void ApplySceneSettings(TGLSceneManager& M, const TSceneSettings& S) {
  // Both places are set because CaptureSceneSettings reads the configuration when there is one and
  // the object defaults otherwise.
  if (qvoConfig) qvoConfig->SetUseInch(S.UseInch);
  ObjectDefaults.Inch = S.UseInch;
  M.PrintLandscape = S.PrintLandscape;
  // Taken only as a pair; if one side is missing, the current paper stays.
  if (S.PaperWidth && S.PaperHeight) {
    PaperWidth = *S.PaperWidth;
    PaperHeight = *S.PaperHeight;
  }
  if (S.Scale && M.Grid) M.UpdatePaperFormat(*S.Scale);
  if (M.Grid) {
    // Set after UpdatePaperFormat so that the step from the settings has the last word. All three
    // axes share it, and capturing reads back X alone.
    M.Grid->XSamplingScale.Step = M.Grid->YSamplingScale.Step = M.Grid->ZSamplingScale.Step = S.GridStep;
    M.Grid->UseGrid = S.UseGrid;
    M.Grid->Visible = S.ShowGrid;
  }
  M.RotAngle = S.RotAngle;
  // Undoes the capture with the unit of the same settings: 10 becomes 0.01 m in millimetres, and
  // 100 becomes 0.0254 m in hundredths of an inch.
  if (S.KeyMoveDistance)
    M.KeyMoveDistance = static_cast<float>(S.UseInch ? *S.KeyMoveDistance / 100.0 / kInch : *S.KeyMoveDistance / 1000.0);
  if (M.Floor) {
    // The stored colour carries no alpha, so the floor keeps its current one.
    const float alpha = M.Floor->Material.FrontProperties.Diffuse[3];
    M.Floor->Material.FrontProperties.Diffuse = ColorToVector(S.FloorColor, alpha);
  }
  if (M.RoomManager) M.RoomManager->Visible = S.ShowWalls;
  // A key missing from the map leaves its global untouched, so a block without the contour group
  // does not reset the contours.
  for (const auto& k : DefaultKeys())
    if (auto it = S.Defaults.find(k.Key); it != S.Defaults.end()) {
      if (k.Int) *k.Int = ToInt(it->second);
      else *k.Colour = static_cast<std::uint32_t>(it->second);
    }
  if (S.TextFont) PlannerDefaults.TextFont = *S.TextFont;
}

void WriteSettingsBlock(pugi::xml_node Root, const TSceneSettings& S) {
  auto block = Root.append_child("voreinstellungen");
  auto put = [&](const char* Key, const std::string& Value) { block.append_child(Key).text().set(Value.c_str()); };
  auto putBool = [&](const char* Key, bool V) { put(Key, V ? "True" : "False"); };
  auto putInt = [&](const char* Key, std::int64_t V) { put(Key, std::to_string(V)); };
  putBool("useinch", S.UseInch);
  putBool("printlandscape", S.PrintLandscape);
  if (S.Scale) putInt("massstab", *S.Scale);
  put("rasterung", FloatToXMLStr(S.GridStep));
  putBool("raster_aktiv", S.UseGrid);
  putBool("useautofang", S.UseAutoFang);
  // Optional settings without a value are still written, here and below, with a fixed fallback, so
  // the element is present in the block.
  putBool("use_multitexture", S.UseMultitexture.value_or(false));
  putInt("drehwinkel", S.RotAngle);
  if (S.KeyMoveDistance) putInt("keymovedistance", *S.KeyMoveDistance);
  putInt("floor_color", S.FloorColor);
  put("floor_mat", S.FloorMaterial);
  put("floor_mat_path", S.FloorMaterialPath);
  putBool("floor_visible", S.FloorVisible);
  putInt("back_color", S.BackColor);
  putBool("sky_visible", S.SkyVisible);
  putBool("show_walls", S.ShowWalls);
  putBool("show_grid", S.ShowGrid);
  putBool("show_graphicstext", S.ShowGraphicsText);
  putInt("graphicstextindex", S.GraphicsTextIndex.value_or(0));
  putBool("show_dimensions", S.ShowDimensions.value_or(true));
  auto putDefaults = [&](TGroup Group) {
    for (const auto& k : DefaultKeys()) {
      if (k.Group != Group) continue;
      // The font is a string and has no row in the table, so it is slotted in by hand just before
      // text_height.
      if (std::string(k.Key) == "text_height") put("text_font", S.TextFont.value_or(PlannerDefaults.TextFont));
      auto it = S.Defaults.find(k.Key);
      // A key the settings lack is written with the current global value, so no row of the group
      // is left out.
      putInt(k.Key, it != S.Defaults.end() ? it->second : DefaultValue(k));
    }
  };
  // gAfter is left out on purpose; its keys follow the paper and printer elements at the end.
  for (TGroup g : {gMain, gContour, gPattern}) putDefaults(g);
  put("paperwidth", FloatToXMLStr(S.PaperWidth.value_or(PaperWidth)));
  put("paperheight", FloatToXMLStr(S.PaperHeight.value_or(PaperHeight)));
  if (!S.Printer.empty()) {
    put("printer", S.Printer);
    putInt("papertype", S.PaperType.value_or(9));
  }
  putDefaults(gAfter);
}

bool ReadSettingsBlock(pugi::xml_node Root, TSceneSettings& Settings, const std::string& GraphicsCardName) {
  auto block = Root.child("voreinstellungen");
  if (!block) return false;
  const TBlockReader r(block);
  // All reading goes into a copy that replaces Settings only at the end, so a failure at any key
  // leaves the caller's values whole.
  TSceneSettings s = Settings;
  s.UseInch = r.Bool("useinch", false);
  s.PrintLandscape = r.Bool("printlandscape", true);
  // A width makes the height required. Printer and paper type are looked at only inside this
  // branch.
  if (r.Has("paperwidth")) {
    s.PaperWidth = r.Float("paperwidth");
    s.PaperHeight = r.Float("paperheight");
    if (auto p = r.Text("printer")) {
      s.Printer = *p;
      if (auto t = r.OptInt("papertype")) s.PaperType = ToInt(*t);
    }
  }
  // Without the element the scale already in Settings stays.
  if (auto v = r.OptInt("massstab")) s.Scale = ToInt(*v);
  s.GridStep = r.Float("rasterung");
  s.UseGrid = r.Bool("raster_aktiv");
  s.UseAutoFang = r.Bool("useautofang", true);
  s.UseMultitexture = r.Bool("use_multitexture", MultitextureForAdapter(GraphicsCardName));
  s.RotAngle = ToInt(r.Int("drehwinkel"));
  if (auto v = r.OptInt("keymovedistance")) s.KeyMoveDistance = ToInt(*v);
  // Read as 64 bits and then cut to 32, so 4294967295 and -1 give the same colour.
  s.FloorColor = static_cast<std::uint32_t>(r.Int("floor_color"));
  s.FloorMaterial = r.Text("floor_mat").value_or("");
  s.FloorMaterialPath = r.Text("floor_mat_path").value_or("");
  s.FloorVisible = r.Bool("floor_visible");
  s.BackColor = static_cast<std::uint32_t>(r.Int("back_color"));
  s.SkyVisible = r.Bool("sky_visible");
  s.ShowWalls = r.Bool("show_walls");
  s.ShowGrid = r.Bool("show_grid");
  // TryBool rather than Bool: an unreadable value counts as absent here and does not raise.
  s.ShowDimensions = r.TryBool("show_dimensions");
  if (auto v = r.OptInt("graphicstextindex")) s.GraphicsTextIndex = ToInt(*v);
  // Emptied so that defaults from an earlier document are not carried into one that has none.
  s.Defaults.clear();
  s.TextFont.reset();
  if (r.Has("graphics_color_2d")) {
    // The first key of a group decides for the group: once it is there, a missing required key of
    // that group raises.
    const bool contour = r.Has("graphics_color_kontur"), pattern = r.Has("graphics_pattern_2d");
    for (const auto& k : DefaultKeys()) {
      if ((k.Group == gContour && !contour) || (k.Group == gPattern && !pattern)) continue;
      if (k.Required) s.Defaults[k.Key] = r.Int(k.Key);
      else if (auto v = r.OptInt(k.Key)) s.Defaults[k.Key] = *v;
    }
    s.TextFont = r.Text("text_font").value_or("");
  }
  Settings = std::move(s);
  return true;
}

void SaveSceneStream(TGLSceneManager& Manager, const TSceneSettings& Settings, bool SaveTextures, TStream& Target,
                     const TDocumentProgress& OnProgress) {
  // Captured into a copy, so saving leaves the caller's settings alone while the window's fields
  // still reach the file.
  TSceneSettings s = Settings;
  CaptureSceneSettings(Manager, s);
  WriteCompressed(kSceneDocumentType, Target, OnProgress, [&](TXMLOut root) {
    // The settings block is built as a node tree; the manager's sections go to the writer itself.
    root.Tree([&](pugi::xml_node n) { WriteSettingsBlock(n, s); });
    Manager.SaveToXML(root, SaveTextures);
  });
}

bool LoadSceneStream(TGLSceneManager& Manager, TStream& Source, TSceneSettings& Settings, std::string& Message,
                     const TDocumentProgress& OnProgress) {
  Message.clear();
  if (Source.Size() == 0) {
    Message = _("Die Planung ist leer.");
    return false;
  }
  // Declared before doc and so destroyed after it, because the nodes point into this text.
  std::string text;
  pugi::xml_document doc;
  auto root = ReadDocument(Source, text, doc, kSceneDocumentType, OnProgress, Message);
  if (!root) return false;
  TSceneSettings s = Settings;
  // Comes before LoadFromXML because it can raise, and the scene must still be untouched then. The
  // result is ignored: a document without the block loads with the settings passed in.
  ReadSettingsBlock(root, s, s.GraphicsCardName);
  Manager.LoadFromXML(root);
  ApplySceneSettings(Manager, s);
  // Runs last of the scene changes, since it looks the material up in the library as the loaded
  // sections left it.
  BindFloorMaterial(Manager, s);
  Settings = std::move(s);
  return true;
}

bool SaveToBlockStream(TGLSceneManager& Manager, bool SaveTextures, TStream* Target, const std::vector<int>& IDs,
                       bool Interactive, const TDocumentProgress& OnProgress) {
  if (!Target) return false;
  // An empty list is passed on as null, which leaves the choice of objects to the manager.
  WriteCompressed(kBlockDocumentType, *Target, OnProgress,
                  [&](TXMLOut root) { Manager.SaveBlockXML(root, SaveTextures, Interactive, IDs.empty() ? nullptr : &IDs); });
  return true;
}

bool LoadFromBlockStream(TGLSceneManager& Manager, TStream* Source, std::vector<int>& OldIDs, std::vector<int>& NewIDs,
                         bool Interactive, std::string& Message, const TDocumentProgress& OnProgress) {
  Message.clear();
  if (!Source || Source->Size() == 0) {
    Message = _("Der Block ist leer.");
    return false;
  }
  // Remembered so the caller can read the same block again. It is restored on failure, on a wrong
  // type and on success alike.
  const auto position = Source->Position();
  std::string text;
  pugi::xml_document doc;
  pugi::xml_node root;
  try {
    root = ReadDocument(*Source, text, doc, kBlockDocumentType, OnProgress, Message);
  } catch (...) {
    Source->SetPosition(position);
    throw;
  }
  // The tree no longer needs the source, so the position can be put back before the manager loads
  // from it.
  Source->SetPosition(position);
  if (!root) return false;
  Manager.LoadBlockXML(root, OldIDs, NewIDs, Interactive, true);
  return true;
}

}  // namespace kelmoria
