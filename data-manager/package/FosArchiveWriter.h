#pragma once
// Writes a data package in the newest form ("FOS FEB19"): the demo
// catalogue is shipped as one, made at set-up from data in the sources.

#include <string>
#include <vector>

#include "UnitFosArchive.h"

namespace kelmoria::datamanager {

struct TFosArchiveEntry {
  std::string Datei;    // path below the kind's folder, "\"-separated
  std::string Content;  // the unpacked bytes
};

// Kuerzel, Hersteller, Datenversion, Version and FOS come from aHeader; the
// tag, the entry count, the installed size and the digest are filled in.
// Written to a temporary name and renamed, so an interrupted run leaves
// no half package. Raises EFosArchiveError.
void WriteFosArchive(const std::string& aPackagePath, const TFOSHeaderRecord& aHeader,
                     const std::vector<TFosArchiveEntry>& aEntries);

}  // namespace kelmoria::datamanager
