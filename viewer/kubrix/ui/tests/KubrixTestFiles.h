#pragma once
// GEO and EGMS files of catalogue articles, written into a test folder;
// block-pool files and the parts lists that ask them.

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <QByteArray>

#include "CXFTestFiles.h"
#include "GLPartsList.h"

namespace kelmoria::kubrix_test {

// A box of w x h x d in GEO axes (x, y up, z), 8 corners and 12 triangles.
inline std::string BoxGEO(double w, double h, double d) {
  std::string t = "8 12\n";
  for (int i = 0; i < 8; ++i)
    t += std::to_string(i & 1 ? w : 0) + " " + std::to_string(i & 2 ? h : 0) + " " + std::to_string(i & 4 ? d : 0) +
         "\n";
  const int f[12][3] = {{1, 3, 2}, {2, 3, 4}, {5, 6, 8}, {5, 8, 7}, {1, 2, 6}, {1, 6, 5},
                        {3, 7, 8}, {3, 8, 4}, {1, 5, 7}, {1, 7, 3}, {2, 4, 8}, {2, 8, 6}};
  for (const auto& x : f) t += "3 " + std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) + "\n";
  return t;
}

inline std::string SquareEGMS() {
  return "EGM version 1 0\ncommon egm_type x x2DSYMBOL\ngr2dobj polyline 1 4 0 0 1 0 1 1 0 1\n";
}

inline std::string WriteFile(const std::filesystem::path& Folder, const std::string& Name, const std::string& Text) {
  std::filesystem::create_directories(Folder);
  const auto p = Folder / Name;
  std::ofstream(p, std::ios::binary) << Text;
  return p.string();
}

// A block body of one upright 3D face of w x h at x 0..w, z 0..h.
inline std::string WallBody(const std::string& Name, double W, double H) {
  const auto n = [](double v) { return std::to_string(v); };
  return cxftest::BlockBody(Name, {"0", "3DFACE", "8", "0", "10", "0", "20", "0", "30", "0", "11", n(W), "21", "0", "31",
                                   "0", "12", n(W), "22", "0", "32", n(H), "13", "0", "23", "0", "33", n(H)});
}

// Part records as the configurator lists them: name, version, 3D, placed at x.
inline QByteArray Parts(const std::vector<std::tuple<std::string, std::string, double>>& List) {
  std::vector<std::uint8_t> out(4);
  out[0] = static_cast<std::uint8_t>(List.size());
  for (const auto& [name, version, x] : List) {
    TBauteile41 p;
    p.SetShortString(0, 40, name);
    p.SetShortString(41, 16, version);
    p.SetShortString(168, 2, "3D");
    p.SetDouble(96, x);
    for (std::size_t at : {120u, 128u, 136u}) p.SetDouble(at, 1);
    out.insert(out.end(), p.Bytes.begin(), p.Bytes.end());
  }
  return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

using cxftest::PoolFile;

}  // namespace kelmoria::kubrix_test
