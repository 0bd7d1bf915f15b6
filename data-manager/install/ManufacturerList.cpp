#include "ManufacturerList.h"

extern "C" {
#include <paradox.h>
}
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "AppHooks.h"
#include "Database.h"
#include "FosFileUtils.h"
#include "TextCodec.h"
#include "UnitConfig.h"

namespace kelmoria::datamanager {

namespace fs = std::filesystem;

std::string RepairOemUmlauts(const std::string& aText) {
  std::string out;
  out.reserve(aText.size());
  for (std::size_t pos = 0; pos < aText.size();) {
    const TUtf8Char c = DecodeUtf8(aText, pos);
    if (!c.valid) {
      out += aText[pos];
      ++pos;
      continue;
    }
    char32_t cp = c.value;
    switch (cp) {
      case 0x84: cp = U'ä'; break;
      case 0x81: cp = U'ü'; break;
      case 0x94: cp = U'ö'; break;
      case 0xE1: cp = U'ß'; break;
      case 0x8E: cp = U'Ä'; break;
      case 0x9A: cp = U'Ü'; break;
      case 0x99: cp = U'Ö'; break;
      case 0xF8: cp = U'°'; break;
      case 0x9D: cp = U'Ø'; break;
      default: break;
    }
    AppendUtf8(out, cp);
    pos += c.length;
  }
  return out;
}

std::string HerstellerTablePath(const std::string& aFolder) {
  const fs::path folder(aFolder);
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.parent_path().filename().string();
  const std::string xx = name.substr(0, 2);
  return (folder / (xx + "m") / "paradox" / (xx + "_her.db")).string();
}

namespace {

// The first record of the information table, read through pxlib.
struct THerstellerInfo {
  bool ok = false;
  bool hasVersion = false;
  std::int32_t version = 0;
  std::string name;  // bytes as Latin-1 characters, in UTF-8
  bool hasKonvert = false;
  TDateTime konvert;
};

void SilentErrors(pxdoc_t*, int, const char*, void*) {}

struct TPxDoc {
  pxdoc_t* doc = nullptr;
  bool open = false;
  ~TPxDoc() {
    if (doc) {
      if (open) PX_close(doc);
      PX_delete(doc);
    }
  }
};

std::string Latin1ToUtf8(const char* p, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n && p[i]; ++i) AppendUtf8(out, static_cast<unsigned char>(p[i]));
  return out;
}

TDateTime FromParadoxDate(long days) {
  // days since 1 January of year 1 (proleptic Gregorian); 1721425 is the
  // serial day number of that day
  int y = 0, m = 0, d = 0;
  PX_SdnToGregorian(days + 1721425L, &y, &m, &d);
  return TDateTime(y, m, d);
}

THerstellerInfo ReadInfo(const std::string& aFolder) {
  THerstellerInfo info;
  const std::string path = HerstellerTablePath(aFolder);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return info;
  static const bool booted = (PX_boot(), true);
  (void)booted;
  TPxDoc px;
  px.doc = PX_new2(SilentErrors, nullptr, nullptr, nullptr);
  if (!px.doc) return info;
  if (PX_open_file(px.doc, path.c_str()) < 0) return info;
  px.open = true;
  if (PX_get_num_records(px.doc) < 1) return info;
  const int n = PX_get_num_fields(px.doc);
  pxfield_t* fields = PX_get_fields(px.doc);
  pxval_t** values = PX_retrieve_record(px.doc, 0);
  if (!values || !fields) return info;
  info.ok = true;
  for (int i = 0; i < n; ++i) {
    std::string fname = fields[i].px_fname ? fields[i].px_fname : "";
    std::transform(fname.begin(), fname.end(), fname.begin(), [](unsigned char c) { return std::toupper(c); });
    pxval_t* v = values[i];
    if (!v) continue;
    if (fname == "VERSION_QVO" && !v->isnull) {
      if (v->type == pxfLong || v->type == pxfShort || v->type == pxfAutoInc) {
        info.hasVersion = true;
        info.version = static_cast<std::int32_t>(v->value.lval);
      } else if (v->type == pxfNumber) {
        info.hasVersion = true;
        info.version = static_cast<std::int32_t>(v->value.dval);
      }
    } else if (fname == "HELANG" && !v->isnull && v->type == pxfAlpha && v->value.str.val) {
      info.name = Latin1ToUtf8(v->value.str.val, static_cast<std::size_t>(v->value.str.len));
    } else if (fname == "KONVERT_QVO" && !v->isnull) {
      try {
        if (v->type == pxfDate && v->value.lval != 0) {
          info.konvert = FromParadoxDate(v->value.lval);
          info.hasKonvert = true;
        } else if (v->type == pxfTimestamp && v->value.dval != 0) {
          // milliseconds since 1 January of year 1
          info.konvert = TDateTime(FromParadoxDate(static_cast<long>(v->value.dval / 86400000.0)).Value() +
                                   std::fmod(v->value.dval, 86400000.0) / 86400000.0);
          info.hasKonvert = true;
        }
      } catch (const std::exception&) {
        info.hasKonvert = false;
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    if (values[i]) {
      if (values[i]->type == pxfAlpha && values[i]->value.str.val) px.doc->free(px.doc, values[i]->value.str.val);
      px.doc->free(px.doc, values[i]);
    }
  }
  px.doc->free(px.doc, values);
  return info;
}

}  // namespace

std::int32_t ReadHerstellerVersion(const std::string& aFolder) {
  const THerstellerInfo info = ReadInfo(aFolder);
  return info.ok && info.hasVersion ? info.version : 1;
}

std::string ReadHerstellerName(const std::string& aFolder) { return ReadInfo(aFolder).name; }

TDateTime ReadHerstellerKonvert(const std::string& aFolder) {
  const THerstellerInfo info = ReadInfo(aFolder);
  return info.hasKonvert ? info.konvert : TDateTime();
}

TDateTime ReadHerstellerTableDate(const std::string& aFolder) {
  struct stat st {};
  if (::stat(HerstellerTablePath(aFolder).c_str(), &st) != 0) return TDateTime();
  std::tm tm{};
  if (!localtime_r(&st.st_mtime, &tm)) return TDateTime();
  try {
    return TDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  } catch (const std::exception&) {
    return TDateTime();
  }
}

TAdminLogin ReadAdminLogin() {
  using H = registry::THive;
  TAdminLogin l;
  l.User = TqvoConfig::ReadRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_USER");
  l.Password = TqvoConfig::ReadRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_PASSWORD");
  if (l.User.empty()) l.User = "QVO_ADMIN";
  if (l.Password.empty()) l.Password = "quiverbolt";
  return l;
}

namespace {

// One connection, one read-only transaction, one value.
db::TValue QueryOcdValue(const std::string& aDatabaseFile, const std::vector<std::string>& aStatements) {
  const TAdminLogin login = ReadAdminLogin();
  db::TAttachment att;
  db::TConnectParams params;
  params.Database = aDatabaseFile;
  params.User = login.User;
  params.Password = login.Password;
  params.Charset = "ISO8859_1";
  att.Connect(params);
  db::TTransaction tr(&att, {db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  for (std::size_t i = 0; i < aStatements.size(); ++i) {
    try {
      db::TStatement st(&tr, aStatements[i]);
      db::TValue v;
      if (st.Open()) v = st.Field(0).Value();
      st.Close();
      tr.Commit();
      att.Disconnect();
      return v;
    } catch (const db::EDatabaseError&) {
      if (i + 1 == aStatements.size()) throw;
    }
  }
  return {};
}

}  // namespace

std::string ReadOcdManufacturerName(const std::string& aDatabaseFile) {
  const db::TValue v = QueryOcdValue(
      aDatabaseFile, {"select MANUFACTURER_NAME from MANUFACTURER", "select DISTRIBUTOR_NAME from MANUFACTURER"});
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

TDateTime ReadOcdConvertDate(const std::string& aDatabaseFile) {
  const db::TValue v = QueryOcdValue(aDatabaseFile, {"select CONVERT_DATE from MANUFACTURER"});
  if (const auto* d = std::get_if<TDateTime>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      return TDateTime::ParseDate(*s);
    } catch (const std::exception&) {
    }
  }
  return TDateTime();
}

namespace {

bool ListEntries(const std::string& aFolder, std::vector<std::string>* aList, bool aFolders) {
  std::error_code ec;
  if (!fs::is_directory(aFolder, ec)) return false;
  if (!aList) throw std::invalid_argument("Ordnerliste ist nicht initialisiert");
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    std::error_code e2;
    if (aFolders) {
      if (!it->is_directory(e2)) continue;
    } else {
      // "*.*db": a dot somewhere before a name ending in "db"
      const auto dot = name.find('.');
      if (dot == std::string::npos || name.size() < dot + 3) continue;
      std::string tail = name.substr(name.size() - 2);
      std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
      if (tail != "db") continue;
    }
    aList->push_back((fs::path(aFolder) / name).string());
  }
  return true;
}

std::string DefaultDateTime(TDateTime d) {
  const auto p = d.Decode();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute, p.Second);
  return buf;
}

std::string DefaultDate(TDateTime d) { return d.FormatDate(); }

}  // namespace

bool ListSubFolders(const std::string& aFolder, std::vector<std::string>* aList) {
  return ListEntries(aFolder, aList, true);
}

bool ListDatabaseFiles(const std::string& aFolder, std::vector<std::string>* aList) {
  return ListEntries(aFolder, aList, false);
}

std::string FormatMegabytes(std::int64_t aBytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(aBytes) / 1048576.0);
  return buf;
}

void ReadFosList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines, const TDateFormats& aFormats) {
  const auto dateTime = aFormats.DateTime ? aFormats.DateTime : DefaultDateTime;
  std::vector<std::string> folders;
  ListSubFolders((fs::path(aDatenPfad) / kFosFolder).string(), &folders);
  for (const auto& folder : folders) {
    TManufacturerLine line;
    THerstellerDaten& row = line.Row;
    const std::int32_t version = ReadHerstellerVersion(folder);
    const bool supported = version >= kMinFosDatenversion && version <= kMaxFosDatenversion;
    line.Image = supported ? 0 : 1;
    row.Status = supported ? 0 : 1;
    row.Typ = TDatentyp::dtFOS;
    row.SetTypString("FOS");
    row.SetHersteller(RepairOemUmlauts(ReadHerstellerName(folder)));
    row.SetFOS(folder.size() >= 2 ? folder.substr(folder.size() - 2) : folder);
    try {
      TDateTime d = ReadHerstellerKonvert(folder);
      if (d.Value() == 0) d = ReadHerstellerTableDate(folder);
      line.VersionText = dateTime(d);
      row.Version = d;
    } catch (const std::exception&) {
      line.VersionText = "Error";
      row.Version = TDateTime();
    }
    row.SetPfad(folder);
    const std::int64_t size = GetFolderSize(folder, true);
    line.SizeText = FormatMegabytes(size);
    row.InstGr = size / 1048576;
    aLines.push_back(std::move(line));
    ProcessMessages();
  }
}

void ReadOcdList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines, const TDateFormats& aFormats) {
  const auto date = aFormats.Date ? aFormats.Date : DefaultDate;
  std::vector<std::string> files;
  ListDatabaseFiles((fs::path(aDatenPfad) / kOcdFolder).string(), &files);
  for (const auto& file : files) {
    TManufacturerLine line;
    THerstellerDaten& row = line.Row;
    row.Status = 0;
    row.Typ = TDatentyp::dtOCD;
    row.SetTypString("OCD");
    row.SetHersteller(ReadOcdManufacturerName(file));
    const std::string name = fs::path(file).filename().string();
    row.SetFOS(name.substr(0, name.find('.')));
    row.Version = ReadOcdConvertDate(file);
    row.SetPfad(file);
    line.Image = 0;
    line.VersionText = date(row.Version);
    const std::int64_t size = GetFileSize64(file);
    line.SizeText = size > 0 ? FormatMegabytes(size) : "0 MB";
    row.InstGr = size / 1048576;
    aLines.push_back(std::move(line));
    ProcessMessages();
  }
}

void ReadManufacturerList(const std::string& aDatenPfad, std::vector<TManufacturerLine>& aLines,
                          const TDateFormats& aFormats) {
  aLines.clear();
  ReadFosList(aDatenPfad, aLines, aFormats);
  ReadOcdList(aDatenPfad, aLines, aFormats);
}

}  // namespace kelmoria::datamanager
