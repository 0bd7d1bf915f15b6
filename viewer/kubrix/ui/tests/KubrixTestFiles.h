#pragma once
// GEO and EGMS files of catalogue articles, written into a test folder.

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace kelmoria::kubrix_test
