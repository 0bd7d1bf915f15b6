/*
 * Turns laid-out pages into a painted page, a picture, PDF, plain text, HTML, RTF or .xlsx. The
 * file writers validate the engine, run it with a page sink, and replace the target only as the
 * last step, so an exception on the way leaves the old file in place. PDF, HTML and text write
 * each page as it arrives; RTF collects its body because the font table stands before it, and
 * .xlsx keeps all pages because its columns depend on the whole report. PDF and pictures share
 * DrawPage, while text, RTF and .xlsx are built from the rows of TextRows.
 */
#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "CNumberScope.h"
#include "Cp1252.h"
#include "ReportEngine.h"
#include "Translation.h"
#include "UnitBase64.h"

namespace kelmoria::report {

namespace {

[[noreturn]] void CannotWrite(const std::string& path, const std::string& why) {
  throw EReportError(FormatMsg(_("Die Datei „%1“ kann nicht geschrieben werden: %2"), {path, why}));
}

// Corrects the point size for the gap between the drawing scale and the device's own resolution.
// For a 600 dpi PDF the scale is 600/25.4, the factor is 1 and 10 pt stays 10 pt. A 96 dpi device
// drawn at twice its natural scale gets 20 pt, so text grows along with the boxes.
QFont MakeFont(const TFontSpec& f, double pixelsPerMm, const QPaintDevice* device) {
  QFont font(QString::fromStdString(f.Family));
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  double dpi = device ? device->logicalDpiY() : 96;
  font.setPointSizeF(f.Size * pixelsPerMm * 25.4 / dpi);
  return font;
}

int AlignFlags(TAlign a) {
  int h = a == TAlign::Right ? Qt::AlignRight : a == TAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
  return h | Qt::AlignTop;
}

// A QSaveFile opened for a target, with the German message on failure.
void OpenSave(QSaveFile& file, const std::string& path) {
  file.setFileName(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) CannotWrite(path, file.errorString().toStdString());
}

// QSaveFile moves its temporary file over the target only here and discards it when destroyed
// without a commit. It also reports earlier write errors at this point, which is why the writers
// need not check each write.
void Commit(QSaveFile& file, const std::string& path) {
  if (!file.commit()) CannotWrite(path, file.errorString().toStdString());
}

class TPdfSink : public TPageSink {
 public:
  TPdfSink(QIODevice& device, const TDocumentInfo& info, const TReportTemplate& t) : writer_(&device) {
    writer_.setResolution(600);
    writer_.setPageSize(QPageSize(QSizeF(t.PageWidth, t.PageHeight), QPageSize::Millimeter));
    // Item positions count from the edge of the sheet and already contain the template's margins;
    // a margin here would shift everything a second time.
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_.setTitle(QString::fromStdString(info.Title));
    writer_.setCreator(QString::fromStdString(info.Creator));
  }
  void Page(TPage& page) override {
    // The painter's start already provides the first page, so newPage is called only from the
    // second one on.
    if (!painter_.isActive()) {
      if (!painter_.begin(&writer_)) throw EReportError(_("Die PDF-Ausgabe kann nicht beginnen."));
    } else {
      writer_.newPage();
    }
    DrawPage(painter_, page, writer_.resolution() / 25.4);
  }
  void End() override {
    // Ending the painter completes the PDF. In WritePdf the sink is still alive at Commit, so this
    // must have run by then.
    if (painter_.isActive()) painter_.end();
  }

 private:
  // Declared before the painter so that it is destroyed after it: when an exception skips End, the
  // painter still finds its device.
  QPdfWriter writer_;
  QPainter painter_;
};

// The double quote is escaped too, since the author and the font family go into quoted attributes.
// Going byte by byte is fine for UTF-8, as the bytes of a multi-byte character never equal an
// ASCII one.
std::string HtmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      case '\n': o += "<br/>"; break;
      default: o += c;
    }
  }
  return o;
}

// The classic locale keeps the decimal point that CSS needs, whatever the global locale is.
// 12.3456 becomes "12.35mm".
std::string Mm(double v) {
  std::ostringstream s;
  s.imbue(std::locale::classic());
  s << std::round(v * 100) / 100 << "mm";
  return s.str();
}

std::string RtfEscape(const std::string& utf8) {
  std::string o;
  QString q = QString::fromStdString(utf8);
  for (QChar ch : q) {
    char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      o += '\\';
      o += static_cast<char>(u);
    } else if (u == '\n') {
      // A line break inside the paragraph. The blank ends the control word and does not show as
      // text.
      o += "\\line ";
    } else if (u < 0x80) {
      o += static_cast<char>(u);
    } else {
      std::string cp;
      // Characters of code page 1252, which the RTF header declares, become a hex escape: "ä" is
      // \'e4.
      if (db::TryUtf8ToCp1252(QString(ch).toStdString(), cp) && cp.size() == 1) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\'%02x", static_cast<unsigned char>(cp[0]));
        o += buf;
      } else {
        o += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
      }
    }
  }
  return o;
}

// A twip is 1/1440 inch: a width of 210 mm gives 11906.
int Twips(double mm) { return static_cast<int>(std::lround(mm * 1440 / 25.4)); }

// Counts the bytes that do not continue a UTF-8 character, so "Größe" has 7 bytes but counts 5.
std::size_t CodePoints(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// The pointers lead into page.Items, so the rows hold only while the page exists and its items are
// not changed.
std::vector<std::vector<const TPageItem*>> TextRows(const TPage& page) {
  std::vector<const TPageItem*> items;
  for (const auto& it : page.Items)
    if (it.Kind == TPageItem::TextItem && !it.Text.empty()) items.push_back(&it);
  std::stable_sort(items.begin(), items.end(), [](const TPageItem* a, const TPageItem* b) {
    if (std::abs(a->Rect.top() - b->Rect.top()) > 1e-6) return a->Rect.top() < b->Rect.top();
    return a->Rect.left() < b->Rect.left();
  });
  std::vector<std::vector<const TPageItem*>> rows;
  double rowTop = -1e9;
  for (const auto* it : items) {
    // Measured against the first item of the row, not the previous one, so that a row cannot creep
    // down the page. Tops of 10.0, 10.8 and 11.2 give two rows, the last item starting the second.
    if (rows.empty() || it->Rect.top() - rowTop > 1.0) {
      rows.emplace_back();
      rowTop = it->Rect.top();
    }
    rows.back().push_back(it);
  }
  // Needed again because items of one row may differ slightly in height on the page: one at top
  // 10.0, left 100 came before one at top 10.5, left 20. Afterwards front() is the leftmost item,
  // not necessarily the highest.
  for (auto& r : rows)
    std::stable_sort(r.begin(), r.end(), [](const TPageItem* a, const TPageItem* b) { return a->Rect.left() < b->Rect.left(); });
  return rows;
}

void DrawPage(QPainter& painter, const TPage& page, double k) {
  // Paired with restore at the end, so the caller gets back its own pen, brush, font and render
  // hints.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const auto& it : page.Items) {
    QRectF r(it.Rect.left() * k, it.Rect.top() * k, it.Rect.width() * k, it.Rect.height() * k);
    switch (it.Kind) {
      case TPageItem::TextItem:
        painter.setPen(Qt::black);
        painter.setFont(MakeFont(it.Font, k, painter.device()));
        painter.drawText(r, AlignFlags(it.Align) | Qt::TextWordWrap, QString::fromStdString(it.Text));
        break;
      case TPageItem::LineItem:
        // At least one pixel wide, so thin lines stay visible at a small scale: 0.2 mm is 0.76
        // pixels at 96 dpi and becomes 1, but 4.7 at 600 dpi.
        painter.setPen(QPen(Qt::black, std::max(it.PenWidth * k, 1.0)));
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
      case TPageItem::RectItem:
        painter.setPen(QPen(Qt::black, std::max(it.PenWidth * k, 1.0)));
        painter.setBrush(it.Filled ? QBrush(QColor(220, 220, 220)) : Qt::NoBrush);
        painter.drawRect(r);
        painter.setBrush(Qt::NoBrush);
        break;
      case TPageItem::ImageItem:
        if (!it.Picture.isNull()) {
          // Fits the picture into its box without distortion and sets it at the top left: a 400 x
          // 200 picture in a box of 40 x 40 mm covers 40 x 20.
          QSizeF s = QSizeF(it.Picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
          painter.drawImage(QRectF(r.topLeft(), s), it.Picture);
        }
        break;
    }
  }
  painter.restore();
}

QImage RenderPage(const TPage& page, double dpi) {
  // At 150 dpi an A4 page of 210 x 297 mm becomes 1240 x 1754 pixels.
  double k = dpi / 25.4;
  QImage img(static_cast<int>(std::lround(page.Width * k)), static_cast<int>(std::lround(page.Height * k)),
             QImage::Format_RGB32);
  img.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  // A new QImage has undefined content, so it has to be filled before the page is drawn.
  img.fill(Qt::white);
  QPainter p(&img);
  DrawPage(p, page, k);
  return img;
}

void WritePdf(TReportEngine& engine, const std::string& path, const TDocumentInfo& info) {
  engine.Validate();
  QSaveFile file;
  OpenSave(file, path);
  TPdfSink sink(file, info, engine.Template());
  engine.Run(sink);
  Commit(file, path);
}

std::string PdfBytes(TReportEngine& engine, const TDocumentInfo& info) {
  QByteArray bytes;
  {
    // The inner block ends painter, writer and buffer before the bytes are read.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    TPdfSink sink(buf, info, engine.Template());
    engine.Run(sink);
  }
  return bytes.toStdString();
}

void WriteText(TReportEngine& engine, const std::string& path) {
  engine.Validate();
  QSaveFile file;
  OpenSave(file, path);
  struct TSink : TPageSink {
    QSaveFile& f;
    double left;
    explicit TSink(QSaveFile& file, double l) : f(file), left(l) {}
    void Page(TPage& page) override {
      // A form feed separates pages; it relies on page numbers starting at 1 so that none stands
      // before the first.
      if (page.Number > 1) f.write("\f");
      for (const auto& row : TextRows(page)) {
        std::string line;
        for (const auto* it : row) {
          // 2 mm to a character
          long col = std::lround((it->Rect.left() - left) / 2.0);
          if (it->Align == TAlign::Right)
            col = std::lround((it->Rect.right() - left) / 2.0) - static_cast<long>(CodePoints(it->Text));
          // Columns count characters from the left margin. With a margin of 20, a text at 50 mm
          // starts in column 15; a right-aligned "12,50" ending at 190 mm starts in 85 - 5 = 80.
          long have = static_cast<long>(CodePoints(line));
          // A text whose column is already taken moves right, one blank after its neighbour. At
          // the start of a line the least column is 0, which also catches items left of the
          // margin.
          if (col < have + (have > 0 ? 1 : 0)) col = have + (have > 0 ? 1 : 0);
          line.append(static_cast<std::size_t>(col - have), ' ');
          std::string t = it->Text;
          // A row is one line of output, so breaks inside a text become blanks; the length used
          // for the column stays the same.
          std::replace(t.begin(), t.end(), '\n', ' ');
          line += t;
        }
        line += "\n";
        f.write(line.data(), static_cast<qint64>(line.size()));
      }
    }
  } sink(file, engine.Template().MarginLeft);
  engine.Run(sink);
  Commit(file, path);
}

void WriteHtml(TReportEngine& engine, const std::string& path, const TDocumentInfo& info) {
  engine.Validate();
  QSaveFile file;
  OpenSave(file, path);
  struct TSink : TPageSink {
    QSaveFile& f;
    explicit TSink(QSaveFile& file) : f(file) {}
    void Put(const std::string& s) { f.write(s.data(), static_cast<qint64>(s.size())); }
    void Page(TPage& page) override {
      // The relative position makes each page the origin for the absolutely placed items in it.
      Put("<div class=\"page\" style=\"position:relative;width:" + Mm(page.Width) + ";height:" + Mm(page.Height) +
          ";border:1px solid #ccc;margin:8px auto;background:#fff\">\n");
      for (const auto& it : page.Items) {
        std::string box = "position:absolute;left:" + Mm(it.Rect.left()) + ";top:" + Mm(it.Rect.top()) +
                          ";width:" + Mm(std::abs(it.Rect.width())) + ";height:" + Mm(std::abs(it.Rect.height()));
        switch (it.Kind) {
          case TPageItem::TextItem:
            Put("<div style=\"" + box + ";font-family:'" + HtmlEscape(it.Font.Family) + "';font-size:" +
                std::to_string(static_cast<int>(std::lround(it.Font.Size))) + "pt" + (it.Font.Bold ? ";font-weight:bold" : "") +
                (it.Font.Italic ? ";font-style:italic" : "") +
                (it.Align == TAlign::Right ? ";text-align:right" : it.Align == TAlign::Center ? ";text-align:center" : "") +
                "\">" + HtmlEscape(it.Text) + "</div>\n");
            break;
          case TPageItem::LineItem:
            Put("<div style=\"" + box + ";border-top:" + Mm(it.PenWidth) + " solid #000\"></div>\n");
            break;
          case TPageItem::RectItem:
            Put("<div style=\"" + box + ";border:" + Mm(it.PenWidth) + " solid #000" +
                (it.Filled ? ";background:#ddd" : "") + "\"></div>\n");
            break;
          case TPageItem::ImageItem: {
            if (it.Picture.isNull()) break;
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            it.Picture.save(&b, "PNG");
            // The picture is embedded as a data URI, so the HTML needs no files beside it.
            Put("<img style=\"" + box + ";object-fit:contain\" alt=\"\" src=\"data:image/png;base64," +
                Base64Encode(std::string_view(png.constData(), static_cast<std::size_t>(png.size()))) + "\"/>\n");
            break;
          }
        }
      }
      Put("</div>\n");
    }
  } sink(file);
  // Has to be written before the run, because the sink sends each page straight to the file.
  sink.Put("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/><title>" + HtmlEscape(info.Title) +
           "</title>" + (info.Author.empty() ? "" : "<meta name=\"author\" content=\"" + HtmlEscape(info.Author) + "\"/>") +
           "</head>\n<body style=\"background:#eee\">\n");
  engine.Run(sink);
  sink.Put("</body></html>\n");
  Commit(file, path);
}

void WriteRtf(TReportEngine& engine, const std::string& path, const TDocumentInfo& info) {
  engine.Validate();
  QSaveFile file;
  OpenSave(file, path);
  struct TSink : TPageSink {
    QSaveFile& f;
    const TReportTemplate& t;
    std::vector<std::string> fonts;
    std::string body;
    TSink(QSaveFile& file, const TReportTemplate& templ) : f(file), t(templ) {}
    // Numbers the fonts in order of first use. The font table written after the run lists them in
    // the same order, so each \f number in the body finds its family.
    int FontIndex(const std::string& family) {
      auto it = std::find(fonts.begin(), fonts.end(), family);
      if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
      fonts.push_back(family);
      return static_cast<int>(fonts.size() - 1);
    }
    void Page(TPage& page) override {
      if (page.Number > 1) body += "\\page\n";
      // Vertical positions become space before a paragraph, measured from the previous row's
      // bottom. With a top margin of 20 mm, a first row at 30 mm gets 10 mm, or 567 twips; a tiny
      // or negative gap gets none.
      double lastBottom = t.MarginTop;
      for (const auto& row : TextRows(page)) {
        double gap = row.front()->Rect.top() - lastBottom;
        // Clears the tab stops and formatting of the previous row, which would otherwise carry on.
        body += "\\pard\\plain";
        if (gap > 0.1) body += "\\sb" + std::to_string(Twips(gap));
        for (const auto* it : row) {
          double x = (it->Align == TAlign::Right ? it->Rect.right() : it->Rect.left()) - t.MarginLeft;
          // Sets a tab stop at the item's left edge, or a right-aligned one at its right edge. The
          // loop below must use the same condition for its \tab, so that tabs and stops match in
          // number.
          if (x > 0.1) body += std::string(it->Align == TAlign::Right ? "\\tqr" : "") + "\\tx" + std::to_string(Twips(x));
        }
        body += " ";
        for (const auto* it : row) {
          double x = (it->Align == TAlign::Right ? it->Rect.right() : it->Rect.left()) - t.MarginLeft;
          if (x > 0.1) body += "\\tab ";
          // \fs counts half points, so 10.5 pt is written as 21. The braces keep the font to this
          // one item.
          body += "{\\f" + std::to_string(FontIndex(it->Font.Family)) + "\\fs" +
                  std::to_string(static_cast<int>(std::lround(it->Font.Size * 2))) + (it->Font.Bold ? "\\b" : "") +
                  (it->Font.Italic ? "\\i" : "") + " " + RtfEscape(it->Text) + "}";
        }
        body += "\\par\n";
        lastBottom = row.front()->Rect.bottom();
      }
    }
  } sink(file, engine.Template());
  engine.Run(sink);
  const auto& t = engine.Template();
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  // A report without texts uses no font, but \deff0 still refers to entry 0.
  if (sink.fonts.empty()) sink.fonts.push_back("Liberation Sans");
  for (std::size_t i = 0; i < sink.fonts.size(); ++i)
    out += "{\\f" + std::to_string(i) + "\\fswiss " + RtfEscape(sink.fonts[i]) + ";}";
  out += "}\n{\\info{\\title " + RtfEscape(info.Title) + "}{\\author " + RtfEscape(info.Author) + "}{\\doccomm " +
         RtfEscape(info.Creator) + "}}\n";
  out += "\\paperw" + std::to_string(Twips(t.PageWidth)) + "\\paperh" + std::to_string(Twips(t.PageHeight)) + "\\margl" +
         std::to_string(Twips(t.MarginLeft)) + "\\margr" + std::to_string(Twips(t.MarginRight)) + "\\margt" +
         std::to_string(Twips(t.MarginTop)) + "\\margb" + std::to_string(Twips(t.MarginBottom)) + "\n";
  // The brace closes the group opened by {\rtf1.
  out += sink.body + "}\n";
  file.write(out.data(), static_cast<qint64>(out.size()));
  Commit(file, path);
}

void WriteXlsx(TReportEngine& engine, const std::string& path, const TDocumentInfo& info) {
  engine.Validate();
  TPageCollector pages;
  engine.Run(pages);
  // columns: the distinct left edges of all texts, to the half millimetre
  std::set<long> lefts;
  // Edges at 20.1 and 20.2 mm both round to 40 and share a column, while 20.3 gives 41 and a
  // column of its own.
  for (const auto& p : pages.Pages)
    for (const auto& row : TextRows(p))
      for (const auto* it : row) lefts.insert(std::lround(it->Rect.left() * 2));
  std::vector<long> cols(lefts.begin(), lefts.end());

  std::filesystem::path target(path);
  auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // libxlsxwriter creates the file only in workbook_close; testing the folder here gives a clear
  // message before any of that work.
  if (!std::filesystem::is_directory(dir) || ::access(dir.c_str(), W_OK) != 0) CannotWrite(path, _("keine Schreibberechtigung im Ordner"));
  // Lies in the target's folder so that the final rename stays on one file system. The process id
  // keeps two running programs apart.
  std::string tmp = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()))).string();
  // the workbook writes its numbers through printf: "1963.5" under German settings too
  const kelmoria::TCNumberScope cNumbers;
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (!wb) CannotWrite(path, _("die Arbeitsmappe kann nicht angelegt werden"));
  // Zeroed, so that the properties not set here count as absent.
  lxw_doc_properties props{};
  props.title = const_cast<char*>(info.Title.c_str());
  props.author = const_cast<char*>(info.Author.c_str());
  workbook_set_properties(wb, &props);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  lxw_format* number = workbook_add_format(wb);
  // The pattern is stored in its English form; the spreadsheet shows it with the user's own
  // separators.
  format_set_num_format(number, "#,##0.00");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  // Runs on across pages, so the sheet is one continuous list.
  lxw_row_t r = 0;
  for (const auto& p : pages.Pages)
    for (const auto& row : TextRows(p)) {
      for (const auto* it : row) {
        // Rounds exactly as the collection of the edges did, so the search in the sorted columns
        // always hits its entry.
        auto c = static_cast<lxw_col_t>(std::lower_bound(cols.begin(), cols.end(), std::lround(it->Rect.left() * 2)) - cols.begin());
        // Written as a real number, so the cell can be calculated with; other texts stay strings.
        if (it->Number)
          worksheet_write_number(ws, r, c, it->Number->ToDouble(), number);
        else
          worksheet_write_string(ws, r, c, it->Text.c_str(), it->Font.Bold ? bold : nullptr);
      }
      ++r;
    }
  // Writes the file and frees the workbook even on failure, so wb must not be used after this. The
  // number scope above has to last until here.
  lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) {
    std::error_code ignored;
    // A failed removal is ignored, so that the message names the actual cause.
    std::filesystem::remove(tmp, ignored);
    CannotWrite(path, lxw_strerror(err));
  }
  std::error_code ec;
  // Replaces an existing target in one step; until then the old file is untouched.
  std::filesystem::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    CannotWrite(path, ec.message());
  }
}

}  // namespace kelmoria::report
