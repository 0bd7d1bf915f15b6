#pragma once
// A triangle model in the layout of the 3D Studio chunk format, written as
// a .3ds file. The exporter fills materials and objects; the writer only
// writes what it finds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kelmoria {

struct Material_3DS {
  std::string Name;
  std::string TextureMapName;
  std::string SecondMapName;
  bool HasTextureMap = false;
  bool HasSecondMap = false;
  std::array<std::uint8_t, 4> Diffuse{};  // red, green, blue, spare
  std::array<std::uint8_t, 4> Ambient{};
  std::array<std::uint8_t, 4> Specular{};
  std::int16_t Shininess = 0;  // per cent
  std::int16_t ShininessStrength = 0;
  std::int16_t Transparency = 0;
  bool WriteDiffuse = false;
  bool WriteAmbient = false;
  bool WriteSpecular = false;
};

// Indices are held wider than the file's 16 bits so that large objects
// can be split when they are written.
struct Face_3DS {
  std::uint32_t A = 0, B = 0, C = 0;
  std::int32_t Material = -1;
};

struct MaterialFaces {
  std::vector<Face_3DS> Faces;
  std::int32_t MaterialIndex = -1;  // into the model's materials; negative: none
};

struct Object_3DS {
  std::string Name;
  std::vector<std::array<float, 3>> Vertices;
  std::vector<std::array<float, 3>> Normals;  // not written
  std::vector<std::array<float, 2>> MappingCoords;
  std::vector<Face_3DS> Faces;
  bool Flag = false;
  std::vector<MaterialFaces> MaterialGroups;
  std::vector<std::uint32_t> SmoothingGroups;
  std::array<float, 12> LocalAxes{};
};

class Model_3DS {
 public:
  std::vector<Material_3DS> Materials;
  std::vector<Object_3DS> Objects;
  // The exporter's own values; not written.
  std::string Name;
  long long TotalVertices = 0;
  long long TotalFaces = 0;

  // The file's 16-bit counts hold at most this many vertices or faces per
  // object; larger objects are written as several named objects.
  static constexpr std::size_t MaxPerObject = 65535;

  // The whole file as it is written.
  std::string ToBytes() const;
  // Builds the file in memory and replaces the file in one piece; throws
  // std::runtime_error when it cannot be written (an existing file stays).
  void SaveToFile(const std::string& FileName) const;
};

}  // namespace kelmoria
