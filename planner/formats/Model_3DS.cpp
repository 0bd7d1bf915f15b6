/*
 * Turns the materials and objects of a model into the nested chunks of a .3ds file. ToBytes opens
 * the outer chunks, writes the materials, then cuts each object with SplitObject into pieces whose
 * vertex and face counts fit 16 bits and hands them to WritePiece. A single TChunkWriter collects
 * the bytes, and chunk lengths are filled in afterwards, so each Begin needs its End, innermost
 * first. SaveToFile puts the finished bytes on disk by way of a temporary file.
 */
#include "Model_3DS.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "Translation.h"

namespace kelmoria {
namespace {

// Appends little-endian values to Data and frames them as chunks: a two-byte id, a four-byte
// length, then the contents. The length covers the six-byte head and nested chunks too.
class TChunkWriter {
 public:
  std::string Data;

  void U8(std::uint8_t v) { Data.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void F32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Name(const std::string& s) {
    // Material definitions and face groups both pass through this cut, so a name over 79 bytes
    // still matches its reference.
    Data.append(s.data(), std::min<std::size_t>(s.size(), 79));
    U8(0);
  }
  // Head with length 0 now, the real length once the contents are written.
  std::size_t Begin(std::uint16_t Id) {
    // An offset and not a pointer, since Data may move as it grows.
    const std::size_t at = Data.size();
    U16(Id);
    U32(0);
    return at;
  }
  void End(std::size_t At) {
    // For a colour the inner chunk is 6 + 3 = 9 bytes and the outer 6 + 9 = 15; At + 2 steps over
    // the id.
    const auto len = static_cast<std::uint32_t>(Data.size() - At);
    for (int i = 0; i < 4; ++i) Data[At + 2 + static_cast<std::size_t>(i)] = static_cast<char>((len >> (8 * i)) & 0xFF);
  }
  void Color(std::uint16_t Id, const std::array<std::uint8_t, 4>& c) {
    const auto outer = Begin(Id);
    const auto inner = Begin(0x0011);
    U8(c[0]);
    U8(c[1]);
    U8(c[2]);
    End(inner);
    End(outer);
  }
  void Percent(std::uint16_t Id, std::int16_t v) {
    const auto outer = Begin(Id);
    const auto inner = Begin(0x0030);
    U16(static_cast<std::uint16_t>(v));
    End(inner);
    End(outer);
  }
};

void WriteMaterial(TChunkWriter& w, const Material_3DS& m) {
  const auto entry = w.Begin(0xAFFF);
  const auto name = w.Begin(0xA000);
  w.Name(m.Name);
  w.End(name);
  if (m.WriteAmbient) w.Color(0xA010, m.Ambient);
  if (m.WriteDiffuse) w.Color(0xA020, m.Diffuse);
  if (m.WriteSpecular) w.Color(0xA030, m.Specular);
  for (const auto& [has, file] : {std::pair{m.HasTextureMap, &m.TextureMapName}, std::pair{m.HasSecondMap, &m.SecondMapName}}) {
    if (!has) continue;
    const auto map = w.Begin(0xA200);
    const auto fn = w.Begin(0xA300);
    w.Name(*file);
    w.End(fn);
    w.End(map);
  }
  w.Percent(0xA040, m.Shininess);
  w.Percent(0xA041, m.ShininessStrength);
  w.Percent(0xA050, m.Transparency);
  w.End(entry);
}

// Identifies a face by its corners in order and its material; the same triangle starting at
// another corner is a different key.
struct TFaceKey {
  std::uint32_t A, B, C;
  std::uint16_t Material;
  bool operator==(const TFaceKey&) const = default;
};
struct TFaceKeyHash {
  std::size_t operator()(const TFaceKey& k) const {
    std::size_t h = k.A;
    h = h * 1000003u ^ k.B;
    h = h * 1000003u ^ k.C;
    return h * 1000003u ^ k.Material;
  }
};
// Only the low 16 bits of the material count, so -1 and 65535 give the same key.
TFaceKey KeyOf(const Face_3DS& f) { return {f.A, f.B, f.C, static_cast<std::uint16_t>(f.Material & 0xFFFF)}; }

// One object as written: at most MaxPerObject vertices and faces.
struct TPiece {
  std::string Name;
  std::vector<std::array<float, 3>> Vertices;
  std::vector<std::array<float, 2>> MappingCoords;
  std::vector<Face_3DS> Faces;
  std::vector<std::uint32_t> SmoothingGroups;
  // Per material group: (material index, positions in Faces).
  std::vector<std::pair<std::int32_t, std::vector<std::uint16_t>>> Groups;
  // Points into the source object, which must outlive the piece.
  const std::array<float, 12>* LocalAxes = nullptr;
};

// The object cut into pieces along its face list; each piece takes the
// vertices its faces use. A small object is one piece, unchanged.
std::vector<TPiece> SplitObject(const Object_3DS& o) {
  const std::size_t maxN = Model_3DS::MaxPerObject;
  // Coordinates can follow their vertices into a split piece only when there is one per vertex;
  // otherwise the split pieces carry none.
  const bool perVertexUV = o.MappingCoords.size() == o.Vertices.size();
  const bool perFaceSmoothing = o.SmoothingGroups.size() == o.Faces.size();
  std::vector<TPiece> pieces;
  // Face position -> (piece, position in the piece).
  std::vector<std::pair<std::uint32_t, std::uint16_t>> where(o.Faces.size());

  if (o.Vertices.size() <= maxN && o.Faces.size() <= maxN) {
    TPiece p;
    p.Name = o.Name;
    p.Vertices = o.Vertices;
    p.MappingCoords = o.MappingCoords;
    p.Faces = o.Faces;
    p.SmoothingGroups = o.SmoothingGroups;
    for (std::size_t i = 0; i < o.Faces.size(); ++i) where[i] = {0, static_cast<std::uint16_t>(i)};
    pieces.push_back(std::move(p));
  } else {
    std::vector<std::int64_t> map(o.Vertices.size(), -1);
    std::vector<std::uint32_t> used;  // vertices mapped in the current piece
    for (std::size_t i = 0; i < o.Faces.size(); ++i) {
      const Face_3DS& f = o.Faces[i];
      // A vertex named twice by a face is counted twice, which can only start a new piece early.
      // With 65533 vertices held, three fresh ones would make 65536, one over the limit.
      int fresh = 0;
      for (std::uint32_t v : {f.A, f.B, f.C})
        if (v < map.size() && map[v] < 0) ++fresh;
      if (pieces.empty() || pieces.back().Faces.size() >= maxN || pieces.back().Vertices.size() + fresh > maxN) {
        // Only the entries the last piece touched are reset, so a new piece does not cost a pass
        // over all vertices. A vertex used on both sides of the cut is stored in both pieces.
        for (std::uint32_t v : used) map[v] = -1;
        used.clear();
        pieces.emplace_back();
        pieces.back().Name = o.Name + "_" + std::to_string(pieces.size());
      }
      TPiece& p = pieces.back();
      Face_3DS g = f;
      for (std::uint32_t* v : {&g.A, &g.B, &g.C}) {
        if (*v >= map.size()) {
          *v = 0;  // an index past the vertices stays invalid, as held
          continue;
        }
        if (map[*v] < 0) {
          map[*v] = static_cast<std::int64_t>(p.Vertices.size());
          used.push_back(*v);
          p.Vertices.push_back(o.Vertices[*v]);
          if (perVertexUV) p.MappingCoords.push_back(o.MappingCoords[*v]);
        }
        *v = static_cast<std::uint32_t>(map[*v]);
      }
      where[i] = {static_cast<std::uint32_t>(pieces.size() - 1), static_cast<std::uint16_t>(p.Faces.size())};
      // Added after where[i] has taken the old size, which is this face's position.
      p.Faces.push_back(g);
      if (perFaceSmoothing) p.SmoothingGroups.push_back(o.SmoothingGroups[i]);
    }
    // Reached with too many vertices but no faces: the object keeps its name, though no vertices,
    // as pieces take them through faces.
    if (pieces.empty()) {
      pieces.emplace_back();
      pieces.back().Name = o.Name;
    }
  }

  // A group face is found by its first equal face of the object.
  std::unordered_map<TFaceKey, std::size_t, TFaceKeyHash> first;
  first.reserve(o.Faces.size());
  // try_emplace keeps the earlier entry, so equal faces all resolve to the first position.
  for (std::size_t i = 0; i < o.Faces.size(); ++i) first.try_emplace(KeyOf(o.Faces[i]), i);
  for (auto& p : pieces) {
    p.LocalAxes = &o.LocalAxes;
    // Each piece gets a slot for each group, so g means the same group everywhere; a group with no
    // faces in a piece stays empty there.
    p.Groups.resize(o.MaterialGroups.size());
  }
  for (std::size_t g = 0; g < o.MaterialGroups.size(); ++g) {
    const auto& group = o.MaterialGroups[g];
    for (auto& p : pieces) p.Groups[g].first = group.MaterialIndex;
    for (const auto& f : group.Faces) {
      auto it = first.find(KeyOf(f));
      if (it == first.end()) continue;
      const auto [piece, pos] = where[it->second];
      auto& list = pieces[piece].Groups[g].second;
      if (list.size() < maxN) list.push_back(pos);
    }
  }
  return pieces;
}

void WritePiece(TChunkWriter& w, const TPiece& p, const std::vector<Material_3DS>& materials) {
  const auto object = w.Begin(0x4000);
  w.Name(p.Name);
  const auto mesh = w.Begin(0x4100);

  const auto vl = w.Begin(0x4110);
  w.U16(static_cast<std::uint16_t>(p.Vertices.size()));
  for (const auto& v : p.Vertices)
    for (float c : v) w.F32(c);
  w.End(vl);

  const auto axes = w.Begin(0x4160);
  for (float c : *p.LocalAxes) w.F32(c);
  w.End(axes);

  const auto uv = w.Begin(0x4140);
  w.U16(static_cast<std::uint16_t>(p.MappingCoords.size()));
  for (const auto& t : p.MappingCoords) {
    w.F32(t[0]);
    w.F32(t[1]);
  }
  w.End(uv);

  const auto fl = w.Begin(0x4120);
  w.U16(static_cast<std::uint16_t>(p.Faces.size()));
  for (const auto& f : p.Faces) {
    w.U16(static_cast<std::uint16_t>(f.A));
    w.U16(static_cast<std::uint16_t>(f.B));
    w.U16(static_cast<std::uint16_t>(f.C));
    w.U16(0);
  }
  // Groups and smoothing are nested in the face chunk, which is why it is closed after them.
  for (const auto& [material, positions] : p.Groups) {
    const auto group = w.Begin(0x4130);
    if (material >= 0) w.Name(static_cast<std::size_t>(material) < materials.size() ? materials[static_cast<std::size_t>(material)].Name : "");
    // Only faces that were found are counted, so the count matches.
    w.U16(static_cast<std::uint16_t>(positions.size()));
    for (auto pos : positions) w.U16(pos);
    w.End(group);
  }
  if (!p.SmoothingGroups.empty()) {
    const auto sg = w.Begin(0x4150);
    for (auto v : p.SmoothingGroups) w.U32(v);
    w.End(sg);
  }
  w.End(fl);

  w.End(mesh);
  w.End(object);
}

}  // namespace

std::string Model_3DS::ToBytes() const {
  TChunkWriter w;
  const auto main = w.Begin(0x4D4D);
  const auto version = w.Begin(0x0002);
  w.U32(3);
  w.End(version);
  const auto editor = w.Begin(0x3D3D);
  const auto meshVersion = w.Begin(0x3D3E);
  w.U32(3);
  w.End(meshVersion);
  for (const auto& m : Materials) WriteMaterial(w, m);
  const auto scale = w.Begin(0x0100);
  w.F32(1.0f);
  w.End(scale);
  for (const auto& o : Objects)
    for (const auto& piece : SplitObject(o)) WritePiece(w, piece, Materials);
  w.End(editor);
  w.End(main);
  // A member is not moved on return by itself; without std::move the whole file would be copied.
  return std::move(w.Data);
}

void Model_3DS::SaveToFile(const std::string& FileName) const {
  const std::string bytes = ToBytes();
  // Written beside the target and renamed, so a failed write leaves the
  // old file as it was.
  const std::string temp = FileName + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so the check after it catches a disk that fills up
    // at the end as well as a failed open.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      throw std::runtime_error(_("Die Datei kann nicht geschrieben werden: ") + FileName);
    }
  }
  std::error_code ec;
  // The error_code form does not throw, which leaves room to remove the temporary file first.
  std::filesystem::rename(temp, FileName, ec);
  if (ec) {
    std::remove(temp.c_str());
    throw std::runtime_error(_("Die Datei kann nicht geschrieben werden: ") + FileName);
  }
}

}  // namespace kelmoria
