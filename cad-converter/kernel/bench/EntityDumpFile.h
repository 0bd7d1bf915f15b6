#pragma once
// The entity dump the reader's benchmarks read: about 50 MB of blocks of
// mixed entities, the model inserting them; written once per program into
// the temporary folder.

#include <random>
#include <string>

namespace kelmoria::bench {

const std::string& EntityDumpFile();

// Coordinates of generated dumps: "%.6f" texts of numbers in -1000..1000
// from a generator of the given seed, so every run writes the same file.
class TDumpNumbers {
 public:
  explicit TDumpNumbers(unsigned aSeed) : FRng(aSeed) {}
  std::string Number();
  std::string Point() { return Number() + "," + Number() + "," + Number(); }

 private:
  std::mt19937 FRng;
  std::uniform_real_distribution<double> FRange{-1000, 1000};
};

}  // namespace kelmoria::bench
