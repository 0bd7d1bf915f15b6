/*
 * Creates a Paradox table with three fields and one record through pxlib, so that tests can pack a
 * table the installer reads as real. Optional values that are empty become nulls, while the name
 * is always stored, even when empty. A file that can't be created or written ends in an exception.
 */
#pragma once
// Writes the manufacturer information table of a FOS folder for the tests.

extern "C" {
#include <paradox.h>
}

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelmoria::datamanager::testing {

struct TParadoxInfo {
  std::optional<int> Version;   // VERSION_QVO; empty = null
  std::string Name;             // HELANG, bytes as stored
  std::optional<int> Year, Month, Day;  // KONVERT_QVO; empty = null
};

inline void WriteHerstellerTable(const std::filesystem::path& aFile, const TParadoxInfo& aInfo) {
  std::filesystem::create_directories(aFile.parent_path());
  PX_boot();
  pxdoc_t* doc = PX_new();
  auto* fields = static_cast<pxfield_t*>(std::malloc(3 * sizeof(pxfield_t)));
  fields[0] = {strdup("VERSION_QVO"), pxfLong, 4, 0};
  fields[1] = {strdup("HELANG"), pxfAlpha, 60, 0};
  fields[2] = {strdup("KONVERT_QVO"), pxfDate, 4, 0};
  if (PX_create_file(doc, fields, 3, aFile.c_str(), pxfFileTypNonIndexDB) < 0) {
    PX_delete(doc);
    throw std::runtime_error("cannot create " + aFile.string());
  }
  auto** values = static_cast<pxval_t**>(std::malloc(3 * sizeof(pxval_t*)));
  for (int i = 0; i < 3; ++i) {
    values[i] = static_cast<pxval_t*>(std::calloc(1, sizeof(pxval_t)));
  }
  values[0]->type = pxfLong;
  values[0]->isnull = aInfo.Version ? 0 : 1;
  values[0]->value.lval = aInfo.Version.value_or(0);
  values[1]->type = pxfAlpha;
  values[1]->isnull = 0;
  std::string name = aInfo.Name;
  // The record only points into this local copy, which must live until the record is inserted. It
  // is not released with the values below.
  values[1]->value.str.val = name.data();
  values[1]->value.str.len = static_cast<int>(name.size());
  values[2]->type = pxfDate;
  values[2]->isnull = 1;
  // Year alone decides whether there is a date, so Month and Day must be set along with it. The
  // prepared value is freed first because PX_make_date returns a newly allocated one.
  if (aInfo.Year) {
    std::free(values[2]);
    values[2] = PX_make_date(doc, *aInfo.Year, *aInfo.Month, *aInfo.Day);
  }
  if (PX_insert_record(doc, values) < 0) throw std::runtime_error("cannot write " + aFile.string());
  for (int i = 0; i < 3; ++i) std::free(values[i]);
  std::free(values);
  PX_close(doc);
  PX_delete(doc);
}

}  // namespace kelmoria::datamanager::testing
