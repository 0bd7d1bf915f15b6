/*
 * Writes the rows of a data set into an xlsx workbook through libxlsxwriter, with an optional
 * header row, shaded text cells and pictures either embedded or saved beside the workbook. The
 * workbook is built under a temporary name and takes the target name only after it has closed
 * without error, so a failed run leaves an existing target as it was. Column widths are collected
 * while the rows pass and are set at the end.
 */
#include "UnitExcelExport.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CNumberScope.h"
#include "TextCodec.h"
#include "Translation.h"

namespace kelmoria {

namespace {

struct TWorkbookCloser {
  void operator()(lxw_workbook* w) const { workbook_close(w); }
};

std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  // Steps by whole characters, so "Größe" counts 5, not its 7 bytes. The loop ends only if each
  // decoded length is at least 1.
  for (std::size_t i = 0; i < s.size(); i += DecodeUtf8(s, i).length) ++n;
  return n;
}

}  // namespace

void TExcelExport::Execute() {
  namespace fs = std::filesystem;
  const fs::path target(FileName);
  // The temporary file sits in the target's own directory so that the final rename stays within
  // one file system. With process id 412, "out/list.xlsx" becomes "out/.list.xlsx.tmp412".
  const fs::path tmp = (target.has_parent_path() ? target.parent_path() : fs::path(".")) /
                       ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()));
  const auto fail = [&] {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing in place of the message below.
    fs::remove(tmp, ec);
    throw std::runtime_error(WithArgs(_("Die Datei „%1“ kann nicht geschrieben werden."), {FileName}));
  };
  // removes the temporary file after the workbook is closed, also on a failure
  struct TTmp {
    fs::path Path;
    ~TTmp() {
      std::error_code ec;
      fs::remove(Path, ec);
    }
  } tmpGuard{tmp};
  // the workbook writes its numbers (column widths) through printf
  const TCNumberScope cNumbers;
  // Declared after the guard and the number scope, so on an exception the workbook closes first,
  // still under C number formatting, and the file is removed last.
  std::unique_ptr<lxw_workbook, TWorkbookCloser> book(workbook_new(tmp.c_str()));
  if (!book) fail();
  lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Tabelle 1");

  lxw_format* head = workbook_add_format(book.get());
  format_set_bold(head);
  format_set_font_color(head, 0xFFFFFF);
  format_set_bg_color(head, 0x0000FF);  // blue
  format_set_pattern(head, LXW_PATTERN_SOLID);
  format_set_border(head, LXW_BORDER_MEDIUM);
  format_set_align(head, LXW_ALIGN_CENTER);
  format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
  format_set_font_size(head, 8);
  lxw_format* rows[2];
  for (int i = 0; i < 2; ++i) {
    rows[i] = workbook_add_format(book.get());
    format_set_num_format(rows[i], "@");
    format_set_border(rows[i], LXW_BORDER_THIN);
    format_set_fg_color(rows[i], 0x00FFFF);  // cyan on white
    format_set_bg_color(rows[i], 0xFFFFFF);
    format_set_pattern(rows[i], i == 0 ? LXW_PATTERN_MEDIUM_GRAY : LXW_PATTERN_DARK_GRAY);
    format_set_font_size(rows[i], 8);
    format_set_align(rows[i], LXW_ALIGN_VERTICAL_CENTER);
  }

  std::vector<std::size_t> widths(Map.size(), 8);
  lxw_row_t r = 0;
  if (WithHeader) {
    for (std::size_t c = 0; c < Map.size(); ++c) {
      worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), Map[c].Name.c_str(), head);
      widths[c] = std::max(widths[c], Map[c].Name.size());
    }
    ++r;
  }
  const fs::path images = target.parent_path() / "images";
  std::list<std::string> pictures;  // kept until the workbook is written
  int n = 1;
  for (bool row = DataSet->Fetch(); row; row = DataSet->Fetch(), ++n, ++r) {
    // With a header the first record has r = 1, which is sheet row 2, and takes rows[0].
    lxw_format* f = rows[(r + 1) % 2];  // odd sheet rows one shade, even ones the other
    for (std::size_t c = 0; c < Map.size(); ++c) {
      const TExportValue v = ExportValue(c, n, ',');
      std::string text = v.Text;
      if (v.Rule == 5 && PicturesAsFiles) {
        const std::string name = THelperClass::MakeFileNameSafe(DataSet->Field("ARTIKELNUMMER_E").AsString()) + ".jpg";
        std::error_code ec;
        fs::create_directories(images, ec);
        SaveFileAtomic((images / name).string(), v.Bytes);
        text = "images\\" + name;
      } else if (v.Rule == 5) {
        // A list never moves its elements, so pointers to earlier pictures survive each push_back.
        pictures.push_back(v.Bytes);
        lxw_image_options o{};
        o.x_offset = 2;
        o.y_offset = 2;
        o.x_scale = 0.6;
        o.y_scale = 0.6;
        o.object_position = LXW_OBJECT_MOVE_AND_SIZE;
        worksheet_insert_image_buffer_opt(sheet, r, static_cast<lxw_col_t>(c),
                                          reinterpret_cast<const unsigned char*>(pictures.back().data()),
                                          pictures.back().size(), &o);
      }
      worksheet_write_string(sheet, r, static_cast<lxw_col_t>(c), text.c_str(), f);
      // Data texts count for at most 60 characters: one of 100 gives 60, and 62 after the padding
      // below.
      widths[c] = std::max(widths[c], std::min<std::size_t>(Chars(text), 60));
    }
    Advance(n, 0);
  }
  for (std::size_t c = 0; c < widths.size(); ++c)
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), static_cast<double>(widths[c] + 2),
                         nullptr);
  // workbook_close frees the workbook even when it reports an error, so ownership is released
  // first to keep the deleter from closing it again.
  if (workbook_close(book.release()) != LXW_NO_ERROR) fail();
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) fail();
}

}  // namespace kelmoria
