// The 3DS writer: the chunk layout read back byte by byte, and whole files
// read back by an independent reader (assimp), large objects included.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "MissingDependency.h"
#include "Model_3DS.h"

namespace kelmoria {
namespace {

// Reads two bytes, low byte first: 00 40 gives 0x4000. Without the casts a byte from 0x80 up could
// be sign-extended and spoil the upper half. The caller sees to it that both bytes exist.
std::uint16_t U16(const std::string& d, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | (static_cast<unsigned char>(d[at + 1]) << 8));
}
std::uint32_t U32(const std::string& d, std::size_t at) { return U16(d, at) | (static_cast<std::uint32_t>(U16(d, at + 2)) << 16); }

// Chunk ids in file order, with their contents' offsets, walking into the
// chunks that hold chunks (the heads of the others are skipped).
struct TChunk {
  std::uint16_t Id;
  // Start is the offset of the chunk's head, so the contents begin at Start + 6. Length includes
  // those six bytes.
  std::size_t Start, Length;
};
// Appends a parent before its children and these before the next sibling. The result goes through
// a parameter because the fatal checks need a void function; when one fails, only the current
// level of the recursion is left.
void Walk(const std::string& d, std::size_t from, std::size_t to, std::vector<TChunk>& out) {
  while (from + 6 <= to) {
    const TChunk c{U16(d, from), from, U32(d, from + 2)};
    // A length below 6 could leave the loop standing on the same chunk for ever.
    ASSERT_GE(c.Length, 6u);
    ASSERT_LE(from + c.Length, to) << std::hex << c.Id;
    out.push_back(c);
    // Zero can stand for "no inner chunks", since a head always lies in front of them.
    std::size_t inner = 0;
    switch (c.Id) {
      case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0x4100: case 0xA010: case 0xA020: case 0xA030:
      case 0xA040: case 0xA041: case 0xA050: case 0xA200:
        inner = from + 6;
        break;
      // The object's name comes first and ends with a zero byte. If there is none, npos + 1 wraps
      // to 0 and the chunk counts as a leaf.
      case 0x4000: inner = d.find('\0', from + 6) + 1; break;
      // The face list is a two byte count and eight bytes per face, then inner chunks: with 3
      // faces they begin at 8 + 24 = 32 bytes from the head.
      case 0x4120: inner = from + 8 + 8 * std::size_t{U16(d, from + 6)}; break;
    }
    if (inner) Walk(d, inner, from + c.Length, out);
    from += c.Length;
  }
}
std::vector<TChunk> Chunks(const std::string& d) {
  std::vector<TChunk> out;
  Walk(d, 0, d.size(), out);
  return out;
}
std::vector<std::uint16_t> Ids(const std::vector<TChunk>& c) {
  std::vector<std::uint16_t> ids;
  for (const auto& x : c) ids.push_back(x.Id);
  return ids;
}

// Makes a mesh of exactly Count faces. Shared, 70000 faces need 35001 pairs, that is 70002
// vertices; unshared, they need 210000. An odd count leaves the last quad half filled: 3 faces
// give 2 quads and 6 vertices.
Object_3DS Triangles(const std::string& Name, int Count, bool SharedVertices, std::int32_t Material = 0) {
  Object_3DS o;
  o.Name = Name;
  if (SharedVertices) {
    // A strip of quads: two triangles per quad on a row of vertex pairs.
    const int quads = (Count + 1) / 2;
    for (int i = 0; i <= quads; ++i) {
      o.Vertices.push_back({static_cast<float>(i), 0, 0});
      o.Vertices.push_back({static_cast<float>(i), 1, 0});
    }
    for (int f = 0; f < Count; ++f) {
      // First vertex of the face's quad. Faces 2 and 3 both get 2 and become 2, 4, 3 and 3, 4, 5.
      const auto q = static_cast<std::uint32_t>(f / 2) * 2;
      o.Faces.push_back(f % 2 == 0 ? Face_3DS{q, q + 2, q + 1, Material} : Face_3DS{q + 1, q + 2, q + 3, Material});
    }
  } else {
    for (int f = 0; f < Count; ++f) {
      const auto v = static_cast<std::uint32_t>(o.Vertices.size());
      o.Vertices.push_back({static_cast<float>(f), 0, 0});
      o.Vertices.push_back({static_cast<float>(f), 1, 0});
      o.Vertices.push_back({static_cast<float>(f), 0, 1});
      o.Faces.push_back({v, v + 1, v + 2, Material});
    }
  }
  // The group holds copies of the faces, not their positions; the writer has to find the positions
  // by comparing.
  o.MaterialGroups.push_back({o.Faces, Material});
  o.LocalAxes = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return o;
}

Material_3DS Red(const std::string& Name = "Rot") {
  Material_3DS m;
  m.Name = Name;
  m.Diffuse = {255, 0, 0, 0};
  m.WriteDiffuse = true;
  return m;
}

TEST(Model3DS, LayoutOfChunks) {
  {
    // No materials and no objects: main, version, editor, mesh version, scale.
    const std::string d = Model_3DS().ToBytes();
    // 42 is two bare heads of 6 bytes, main and editor, and three chunks of 6 + 4 bytes: version,
    // mesh version and scale.
    EXPECT_EQ(d.size(), 42u);
    EXPECT_EQ(U32(d, 2), 42u);
    EXPECT_EQ(Ids(Chunks(d)), (std::vector<std::uint16_t>{0x4D4D, 0x0002, 0x3D3D, 0x3D3E, 0x0100}));
  }
  {
    // A long name is cut at 79 characters; both maps give two map chunks.
    Model_3DS m;
    Material_3DS mat = Red(std::string(100, 'x'));
    mat.HasTextureMap = mat.HasSecondMap = true;
    mat.TextureMapName = "holz.jpg";
    mat.SecondMapName = "glanz.jpg";
    m.Materials.push_back(mat);
    const std::string d = m.ToBytes();
    const auto c = Chunks(d);
    // The positions in this list are used below: 5 is the material's name, 9 and 11 are the file
    // names of the two maps.
    EXPECT_EQ(Ids(c), (std::vector<std::uint16_t>{0x4D4D, 0x0002, 0x3D3D, 0x3D3E, 0xAFFF, 0xA000, 0xA020, 0x0011, 0xA200,
                                                   0xA300, 0xA200, 0xA300, 0xA040, 0x0030, 0xA041, 0x0030, 0xA050, 0x0030,
                                                   0x0100}));
    EXPECT_EQ(c[5].Length, 6u + 79u + 1u);
    // The explicit length keeps the closing zero byte in the comparison, 8 characters and 1.
    EXPECT_EQ(d.substr(c[9].Start + 6, 9), std::string("holz.jpg\0", 9));
    EXPECT_EQ(d.substr(c[11].Start + 6, 10), std::string("glanz.jpg\0", 10));
  }
  {
    // An object: vertices, axes, mapping (also when empty), faces with flags
    // 0, its material group by face positions, smoothing groups.
    Model_3DS m;
    m.Materials.push_back(Red());
    Object_3DS o = Triangles("Tisch", 3, true);
    // The group names the faces in another order than the object does, so positions 2 and 0 are
    // expected in that order and the third entry must be dropped.
    o.MaterialGroups[0].Faces = {o.Faces[2], o.Faces[0], Face_3DS{7, 8, 9, 0}};  // the last matches nothing
    o.SmoothingGroups = {1, 2, 4};
    m.Objects.push_back(o);
    const std::string d = m.ToBytes();
    const auto c = Chunks(d);
    std::map<std::uint16_t, TChunk> by;
    for (const auto& x : c) by.try_emplace(x.Id, x);
    // Looking up a missing id with the brackets would quietly add an empty chunk at offset 0, so
    // these ids are checked first.
    ASSERT_TRUE(by.count(0x4140) && by.count(0x4120) && by.count(0x4130) && by.count(0x4150));
    EXPECT_EQ(U16(d, by[0x4110].Start + 6), o.Vertices.size());
    // Twelve floats of four bytes: three axes and the origin.
    EXPECT_EQ(by[0x4160].Length, 6u + 48u);
    EXPECT_EQ(U16(d, by[0x4140].Start + 6), 0u);
    const std::size_t faces = by[0x4120].Start + 6;
    ASSERT_EQ(U16(d, faces), 3u);
    for (int f = 0; f < 3; ++f) {
      // Each face takes eight bytes: three 16-bit vertex numbers and then the flags, at offset 6.
      EXPECT_EQ(U16(d, faces + 2 + 8 * f), o.Faces[f].A);
      EXPECT_EQ(U16(d, faces + 2 + 8 * f + 6), 0u) << "flags of face " << f;
    }
    const std::size_t group = by[0x4130].Start + 6;
    EXPECT_EQ(d.substr(group, 4), std::string("Rot\0", 4));
    // Only the faces found are counted, so the chunk's count fits its list.
    ASSERT_EQ(U16(d, group + 4), 2u);
    EXPECT_EQ(U16(d, group + 6), 2u);
    EXPECT_EQ(U16(d, group + 8), 0u);
    // Head 6, name with its zero 4, count 2 and two positions of 2 bytes: 16 in all.
    EXPECT_EQ(by[0x4130].Length, 6u + 4u + 2u + 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(U32(d, by[0x4150].Start + 6 + 4 * i), o.SmoothingGroups[i]);
    EXPECT_EQ(U32(d, 2), d.size());
  }
}

// Large objects: the 16-bit counts never wrap; the object is written as
// pieces that each fit, and every face arrives.
TEST(Model3DS, LargeObjectsAreSplitIntoObjectsThatFit) {
  // Both runs exceed the 65535 that a 16-bit count can hold: in faces and slightly in vertices
  // when shared, and far more in vertices when not.
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "70000 faces on shared vertices" : "70000 faces, 210000 vertices");
    Model_3DS m;
    m.Materials.push_back(Red());
    m.Objects.push_back(Triangles("Gross", 70000, shared));
    const std::string d = m.ToBytes();
    std::size_t faces = 0, grouped = 0, objects = 0;
    for (const auto& c : Chunks(d)) {
      if (c.Id == 0x4000) ++objects;
      if (c.Id == 0x4120) {
        const std::size_t n = U16(d, c.Start + 6);
        faces += n;
        // Every index points into this piece's vertices.
        std::size_t vertices = 0;
        // Takes the last vertex chunk in front of this face list, which is the one of the same
        // object because vertices are written before faces.
        for (const auto& v : Chunks(d))
          if (v.Id == 0x4110 && v.Start < c.Start) vertices = U16(d, v.Start + 6);
        for (std::size_t f = 0; f < n; ++f)
          for (int k = 0; k < 3; ++k) ASSERT_LT(U16(d, c.Start + 8 + 8 * f + 2 * k), vertices);
      }
      // The 4 skips the name "Rot" and its zero byte, so this works only with a material name of
      // three characters.
      if (c.Id == 0x4130) grouped += U16(d, c.Start + 6 + 4);
    }
    EXPECT_EQ(faces, 70000u);
    EXPECT_EQ(grouped, 70000u);
    EXPECT_GE(objects, 2u);
  }
}

// Error output is merged in so that a failed check can print it. If the command can't be started
// the result is empty, and the caller's search for the success line fails.
std::string RunAssimpInfo(const std::string& File) {
  const std::string cmd = "assimp info '" + File + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}
bool HaveAssimp() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (std::filesystem::exists(std::filesystem::path(dir) / "assimp")) return true;
  return false;
}
// "Faces:              70000" and the per-mesh lines "[v / 0 / f | triangle]".
std::size_t Figure(const std::string& Out, const std::string& Label) {
  // Takes the first place where the label occurs; stoul skips the blanks behind it. A missing
  // label gives 0, which matches none of the expected figures.
  const auto at = Out.find(Label);
  if (at == std::string::npos) return 0;
  return std::stoul(Out.substr(at + Label.size()));
}

TEST(Model3DS, ReadBackByAssimp) {
  if (!HaveAssimp()) KELMORIA_SKIP_MISSING("assimp (assimp-utils)");
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("model3ds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct TCase {
    const char* Why;
    std::vector<int> FacesPerObject;
    bool Shared;
    std::size_t Meshes;
  };
  // The expected meshes follow from the 16-bit limit: 70000 faces need two pieces, and 210000
  // vertices, at most 65535 in each, need four.
  const TCase cases[] = {
      {"two small objects with their own materials", {2, 12}, true, 2},
      {"one object of 70000 faces", {70000}, true, 2},
      {"one object of 70000 faces on 210000 vertices", {70000}, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Model_3DS m;
    std::size_t total = 0;
    for (std::size_t i = 0; i < c.FacesPerObject.size(); ++i) {
      m.Materials.push_back(Red("Mat" + std::to_string(i)));
      m.Materials.back().Diffuse[1] = static_cast<std::uint8_t>(100 * i);  // equal materials would be merged
      m.Objects.push_back(Triangles("obj_" + std::to_string(i), c.FacesPerObject[i], c.Shared, static_cast<std::int32_t>(i)));
      total += static_cast<std::size_t>(c.FacesPerObject[i]);
    }
    const std::string file = (dir / "model.3ds").string();
    m.SaveToFile(file);
    const std::string out = RunAssimpInfo(file);
    ASSERT_NE(out.find("Importing file ...                   OK"), std::string::npos) << out;
    EXPECT_EQ(Figure(out, "Faces:"), total) << out;
    EXPECT_EQ(Figure(out, "Meshes:"), c.Meshes) << out;
    EXPECT_EQ(Figure(out, "Materials:"), c.FacesPerObject.size()) << out;
  }
  std::filesystem::remove_all(dir);
}

TEST(Model3DS, SaveReplacesTheFileAndReportsAFolderThatIsMissing) {
  const auto dir = std::filesystem::temp_directory_path() / ("model3ds-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "a.3ds").string();
  { std::ofstream(file) << std::string(1000, 'x'); }
  // The old file was 1000 bytes long, so 42 shows that nothing of it is left behind the new
  // contents.
  Model_3DS().SaveToFile(file);
  EXPECT_EQ(std::filesystem::file_size(file), 42u);
  // The missing folder must be reported and not created on the way.
  EXPECT_THROW(Model_3DS().SaveToFile((dir / "fehlt" / "b.3ds").string()), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "fehlt"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelmoria
