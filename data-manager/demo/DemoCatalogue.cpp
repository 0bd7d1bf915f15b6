#include "DemoCatalogue.h"

#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "CatalogueFill.h"
#include "CatalogueSchema.h"
#include "Database.h"
#include "FosArchiveWriter.h"

namespace kelmoria::datamanager {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Die Datei " + file.string() + " kann nicht gelesen werden.");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    cells.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return cells;
    start = bar + 1;
  }
}

// A file named by a cell stays inside the source folder.
fs::path Inside(const fs::path& source, const std::string& name) {
  const fs::path rel = fs::path(name).lexically_normal();
  if (name.empty() || rel.is_absolute() || *rel.begin() == "..")
    throw std::runtime_error("Der Verweis '" + name + "' zeigt aus dem Quellordner hinaus.");
  return source / rel;
}

void PutBE32(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PngChunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBE32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

struct TColumn {
  std::string Name, Kind;  // Kind: "", "bz", "bin", "pic", "jpg"
};

db::TValue Cell(const fs::path& source, const TColumn& column, const std::string& cell) {
  if (cell.empty()) return db::TValue{};
  std::string text = cell == "\"\"" ? std::string() : cell;
  if (column.Kind == "pic" || column.Kind == "jpg") {
    const std::string picture = ReadText(Inside(source, text));
    const std::string bytes = column.Kind == "pic" ? PictureToPng(picture) : PictureToJpeg(picture);
    return db::TBytes(bytes.begin(), bytes.end());
  }
  if (!text.empty() && text[0] == '@') text = ReadText(Inside(source, text.substr(1)));
  if (column.Kind == "bz") text = db::CompressedCp1252(text);
  if (column.Kind == "bz" || column.Kind == "bin") return db::TBytes(text.begin(), text.end());
  return text;
}

void FillTable(db::TCatalogueFiller& f, const fs::path& source, const fs::path& file) {
  // "NN_TABLE.tbl": the number orders the loading (series before articles)
  std::string table = file.stem().string();
  const auto under = table.find('_');
  if (under != std::string::npos && under > 0 && table.find_first_not_of("0123456789") == under)
    table = table.substr(under + 1);
  std::vector<TColumn> columns;
  std::string names;
  int number = 0;
  for (const std::string& line : Lines(ReadText(file))) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = Cells(line);
    if (columns.empty()) {
      for (const std::string& c : cells) {
        const auto colon = c.find(':');
        columns.push_back({c.substr(0, colon), colon == std::string::npos ? std::string() : c.substr(colon + 1)});
        names += (names.empty() ? "" : ", ") + columns.back().Name;
      }
      continue;
    }
    const std::string where = file.filename().string() + ", Zeile " + std::to_string(number);
    if (cells.size() != columns.size())
      throw std::runtime_error(where + ": " + std::to_string(cells.size()) + " Felder statt " +
                               std::to_string(columns.size()) + ".");
    try {
      std::vector<db::TValue> values;
      for (std::size_t i = 0; i < cells.size(); ++i) values.push_back(Cell(source, columns[i], cells[i]));
      f.Row(table, names, values);
    } catch (const std::exception& e) {
      throw std::runtime_error(where + ": " + e.what());
    }
  }
}

std::map<std::string, std::string> ManufacturerHeader(const fs::path& source) {
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(ReadText(source / "manufacturer.txt"))) {
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  for (const char* key : {"Kuerzel", "Hersteller", "FOS", "Version"})
    if (values[key].empty()) throw std::runtime_error(std::string("manufacturer.txt: ") + key + " fehlt.");
  return values;
}

}  // namespace

namespace {

struct TRgbPicture {
  std::uint32_t Width = 0, Height = 0;
  std::string Rows;  // 3 bytes a pixel, row after row
};

TRgbPicture ReadPicture(const std::string& aPicture) {
  std::map<char, std::array<unsigned char, 3>> palette;
  int scale = 1;
  std::vector<std::string> rows;
  bool inRows = false;
  for (const std::string& line : Lines(aPicture)) {
    if (!inRows) {
      if (line.empty()) {
        inRows = true;
      } else if (line.rfind("scale ", 0) == 0) {
        scale = std::clamp(std::stoi(line.substr(6)), 1, 64);
      } else if (line.size() == 8 && line[1] == ' ') {
        const unsigned long rgb = std::stoul(line.substr(2), nullptr, 16);
        palette[line[0]] = {static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                            static_cast<unsigned char>(rgb)};
      } else if (line[0] != '#') {
        throw std::runtime_error("Bilddatei: unbekannte Zeile '" + line + "'.");
      }
    } else if (!line.empty()) {
      rows.push_back(line);
    }
  }
  if (rows.empty()) throw std::runtime_error("Bilddatei ohne Zeilen.");
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  TRgbPicture out;
  out.Width = static_cast<std::uint32_t>(width * scale);
  out.Height = static_cast<std::uint32_t>(rows.size() * scale);
  for (const auto& r : rows) {
    std::string line;
    for (std::size_t x = 0; x < width; ++x) {
      const char c = x < r.size() ? r[x] : ' ';
      const auto it = palette.find(c);
      if (it == palette.end()) throw std::runtime_error(std::string("Bilddatei: Zeichen '") + c + "' ohne Farbe.");
      for (int i = 0; i < scale; ++i) line.append(reinterpret_cast<const char*>(it->second.data()), 3);
    }
    for (int i = 0; i < scale; ++i) out.Rows += line;
  }
  return out;
}

void JpegError(j_common_ptr) { throw std::runtime_error("JPEG-Kodierung fehlgeschlagen"); }

}  // namespace

std::string PictureToPng(const std::string& aPicture) {
  const TRgbPicture pic = ReadPicture(aPicture);
  std::string raw;
  const std::size_t stride = static_cast<std::size_t>(pic.Width) * 3;
  for (std::uint32_t y = 0; y < pic.Height; ++y) raw += '\0' + pic.Rows.substr(y * stride, stride);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBE32(ihdr, pic.Width);
  PutBE32(ihdr, pic.Height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  PngChunk(png, "IHDR", ihdr);
  uLongf len = compressBound(raw.size());
  std::string z(len, '\0');
  if (compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
    throw std::runtime_error("zlib");
  z.resize(len);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", "");
  return png;
}

std::string PictureToJpeg(const std::string& aPicture) {
  const TRgbPicture pic = ReadPicture(aPicture);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  err.error_exit = JpegError;
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  std::string out;
  try {
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = pic.Width;
    c.image_height = pic.Height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = static_cast<std::size_t>(pic.Width) * 3;
    for (std::uint32_t y = 0; y < pic.Height; ++y) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(pic.Rows.data() + y * stride));
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    out.assign(reinterpret_cast<char*>(buf), size);
  } catch (...) {
    jpeg_destroy_compress(&c);
    std::free(buf);
    throw;
  }
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

void BuildDemoCatalogueDatabase(const fs::path& aSource, const fs::path& aDatabase) {
  std::vector<fs::path> tables;
  for (const auto& e : fs::directory_iterator(aSource))
    if (e.path().extension() == ".tbl") tables.push_back(e.path());
  if (tables.empty()) throw std::runtime_error("Im Ordner " + aSource.string() + " liegen keine Tabellen.");
  std::sort(tables.begin(), tables.end());
  db::CreateCatalogueDatabase(aDatabase.string());
  db::TAttachment att;
  att.Connect({aDatabase.string(), "SYSDBA", {}, {}, "UTF8"});
  {
    db::TCatalogueFiller f(att);
    for (const auto& t : tables) FillTable(f, aSource, t);
    f.Commit();
  }
  att.Disconnect();
}

void WriteDemoCataloguePackage(const fs::path& aSource, const fs::path& aPackage) {
  auto header = ManufacturerHeader(aSource);
  const fs::path work = aPackage.parent_path() / (aPackage.filename().string() + ".work-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  struct TCleanup {
    fs::path p;
    ~TCleanup() {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  } cleanup{work};
  const std::string file = header["FOS"] + ".fdb";
  BuildDemoCatalogueDatabase(aSource, work / file);
  TFOSHeaderRecord h;
  h.Kuerzel = header["Kuerzel"];
  h.Hersteller = header["Hersteller"];
  h.FOS = header["FOS"];
  h.Datenversion = db::kCatalogueSchemaVersion;
  h.Version = TDateTime::ParseDate(header["Version"]);
  WriteFosArchive(aPackage.string(), h, {{file, ReadText(work / file)}});
}

}  // namespace kelmoria::datamanager
