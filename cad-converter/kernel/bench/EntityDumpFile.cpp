/*
 * Generates a large dump of random but repeatable coordinates in the temporary folder and hands
 * out its path. The first call writes the file and later calls return the stored path. The model
 * section precedes the blocks it inserts, so a reader meets the references before their blocks.
 */
#include "EntityDumpFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelmoria::bench {

std::string TDumpNumbers::Number() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", FRange(FRng));
  return buf;
}

// A dump of about 50 MB: blocks of mixed entities, the model inserting them.
const std::string& EntityDumpFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "kelmoria-bench-entitytext.txt";
    std::ofstream out(p, std::ios::binary);
    TDumpNumbers numbers(7);
    auto n = [&] { return numbers.Number(); };
    auto xyz = [&] { return numbers.Point(); };
    const int blocks = 400;
    out << "0,Walls,Doors,Furniture\n";
    for (int b = 0; b < blocks; ++b)
      out << "INSERT,Furniture,B" << b << "," << xyz() << ",1,1,1,0.5,0,0,1\n";
    for (int i = 0; i < 2000; ++i) out << "LINE,Walls," << xyz() << "," << xyz() << "," << n() << "\n";
    out << "end of model space\n";
    std::size_t written = 0;
    for (int b = 0; b < blocks; ++b) {
      std::string s = "BLOCK,B" + std::to_string(b) + "\n";
      for (int i = 0; i < 250; ++i) {
        s += "LINE,Walls," + xyz() + "," + xyz() + "," + n() + "\n";
        s += "ARC,Doors," + xyz() + ",5,0.1,1.2,1.1,0,0,1\n";
        s += "CIRCLE,0," + xyz() + ",3,0,0,1\n";
        s += "3DFACE,0," + xyz() + "," + xyz() + "," + xyz() + "," + xyz() + "\n";
        // The quoted text holds a comma, so a reader cannot cut this line at commas alone.
        s += "TEXT,0," + xyz() + ",\"Stuhl, drehbar\",2.5,0,1,0,0,1\n";
        s += "LWPOLYLINE,Walls,0,0,1\n" + n() + "," + n() + ",0\n" + n() + "," + n() + ",0\n" + n() + "," + n() +
             ",0\n";
      }
      s += "end of block\n";
      written += s.size();
      out << s;
    }
    // The stream closes as the lambda returns, so the file is flushed before a caller can open it.
    return p.string();
  }();
  return path;
}

}  // namespace kelmoria::bench
