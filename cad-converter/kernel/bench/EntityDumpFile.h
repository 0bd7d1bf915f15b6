#pragma once
// The entity dump the reader's benchmarks read: about 50 MB of blocks of
// mixed entities, the model inserting them; written once per program into
// the temporary folder.

#include <string>

namespace kelmoria::bench {

const std::string& EntityDumpFile();

}  // namespace kelmoria::bench
