/*
 * Turns the XML text of a report template into a TReportTemplate and back. ParseTemplate refuses
 * layouts of the former system, checks XML, root, version and page size, then hands each band
 * element to ReadBand, which calls itself for subreports and ReadElement for what is printed in
 * the band. WriteTemplate goes the other way through WriteBand. Both directions share the two name
 * tables, so a kind is written under the name it is read by. Wrong structure ends in an
 * EReportError, while missing attributes mostly take defaults.
 */
#include "ReportTemplate.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

#include "ReportText.h"
#include "Translation.h"
#include "UnitBase64.h"

namespace kelmoria::report {

namespace {

struct TKindName {
  TBandKind Kind;
  const char* Name;
};
// ReadBand searches this table by name, BandKindName by kind. A kind without a row would be
// written as "detail" and come back as a detail band, so a new TBandKind needs its row here in the
// same change.
constexpr TKindName BandNames[] = {
    {TBandKind::Title, "title"},         {TBandKind::PageHeader, "pageheader"},
    {TBandKind::GroupHeader, "groupheader"}, {TBandKind::GroupFooter, "groupfooter"},
    {TBandKind::Detail, "detail"},       {TBandKind::Summary, "summary"},
    {TBandKind::PageFooter, "pagefooter"}};

struct TElementName {
  TElementKind Kind;
  const char* Name;
};
// These names are the XML tags themselves and are compared exactly, so a tag "Text" with a capital
// is an unknown element.
constexpr TElementName ElementNames[] = {
    {TElementKind::Text, "text"},   {TElementKind::Field, "field"}, {TElementKind::Computed, "computed"},
    {TElementKind::Image, "image"}, {TElementKind::RichText, "richtext"}, {TElementKind::Line, "line"},
    {TElementKind::Rect, "rect"}};

// Callers rely on this not returning: the code after a failed check, and the default branch of the
// switch in ParseTemplate, would otherwise go on with a half-read template.
[[noreturn]] void Fail(const std::string& templ, const std::string& what) {
  throw EReportError(FormatMsg(_("Die Vorlage „%1“ kann nicht gelesen werden: %2"), {templ, what}));
}

bool LooksLikeFormerLayout(std::string_view bytes) {
  // the former system kept its layouts as component streams, binary or as text
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "TPF0", 4) == 0) return true;
  // Skips blanks and the bytes of a UTF-8 byte order mark in whatever order they come, so a text
  // layout is recognised behind both.
  auto start = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (start == std::string_view::npos) return false;
  auto rest = bytes.substr(start);
  return rest.starts_with("object ") || rest.starts_with("inherited ");
}

// A missing attribute takes the default passed to pugixml's as_ function. One that is present but
// not numeric reads as 0 instead, so w="abc" gives width 0 and not 40.
TElement ReadElement(const pugi::xml_node& n, const std::string& templ, TElementKind kind) {
  TElement e;
  e.Kind = kind;
  e.Name = n.attribute("name").as_string();
  e.X = n.attribute("x").as_double(0);
  e.Y = n.attribute("y").as_double(0);
  // W and H of a line are the offsets to its end point. With 0 as default, a line that gives only
  // w is exactly horizontal; the box default of 5 would make it slant.
  e.W = n.attribute("w").as_double(kind == TElementKind::Line ? 0 : 40);
  e.H = n.attribute("h").as_double(kind == TElementKind::Line ? 0 : 5);
  if (auto f = n.attribute("font")) e.Font.Family = f.as_string();
  if (auto s = n.attribute("size")) e.Font.Size = s.as_double(10);
  e.Font.Bold = n.attribute("bold").as_bool(false);
  e.Font.Italic = n.attribute("italic").as_bool(false);
  std::string align = n.attribute("align").as_string("left");
  // An unknown word falls back to left without an error, unlike an unknown element or band type,
  // which is refused.
  e.Align = align == "right" ? TAlign::Right : align == "center" ? TAlign::Center : TAlign::Left;
  e.Pipeline = n.attribute("pipeline").as_string();
  e.Field = n.attribute("field").as_string();
  e.Format = n.attribute("format").as_string();
  e.File = n.attribute("file").as_string();
  e.PenWidth = n.attribute("pen").as_double(0.2);
  e.Filled = n.attribute("filled").as_bool(false);
  const std::string pages = n.attribute("pages").as_string();
  // A missing or unknown word means all pages; WriteBand counts on this when it leaves the
  // attribute out for AllPages.
  e.Pages = pages == "first"     ? TElement::FirstPage
            : pages == "last"    ? TElement::LastPage
            : pages == "notfirst" ? TElement::NotFirstPage
            : pages == "notlast" ? TElement::NotLastPage
                                 : TElement::AllPages;
  if (kind == TElementKind::Text || kind == TElementKind::Computed) e.Text = n.child_value();
  // The element's content holds the picture as Base64. Without content ImageData stays empty, and
  // File or Field can still name a source.
  if (kind == TElementKind::Image) {
    std::string data = n.child_value();
    if (!data.empty()) {
      std::string raw = Base64Decode(data);
      e.ImageData.assign(raw.begin(), raw.end());
    }
  }
  // Gives unnamed elements their tag as name, for example "line", so that messages have something
  // to show. WriteBand then stores that name.
  if (e.Name.empty()) e.Name = std::string(ElementKindName(kind));
  return e;
}

// Reads one band with its elements in document order. A subreport's band is read by the same
// function, so subreports can be nested; templ is only passed along for the messages.
TBand ReadBand(const pugi::xml_node& n, const std::string& templ) {
  TBand b;
  std::string type = n.attribute("type").as_string("detail");
  bool known = false;
  for (const auto& k : BandNames)
    if (type == k.Name) {
      b.Kind = k.Kind;
      known = true;
    }
  if (!known) Fail(templ, FormatMsg(_("unbekannter Bereich „%1“"), {type}));
  b.Height = n.attribute("height").as_double(5);
  b.PrintWhen = n.attribute("printwhen").as_string();
  for (auto c : n.children()) {
    // Stray text between the elements is a node of its own and is passed over.
    if (c.type() != pugi::node_element) continue;
    std::string tag = c.name();
    if (tag == "subreport") {
      TSubReport s;
      s.Pipeline = c.attribute("pipeline").as_string();
      auto band = c.child("band");
      if (!band || s.Pipeline.empty()) Fail(templ, _("ein Unterbericht braucht eine Datenquelle und einen Bereich"));
      s.Detail = ReadBand(band, templ);
      b.SubReports.push_back(std::move(s));
      // Needed because "subreport" has no row in ElementNames and would be refused as unknown
      // below.
      continue;
    }
    bool found = false;
    for (const auto& k : ElementNames)
      if (tag == k.Name) {
        b.Elements.push_back(ReadElement(c, templ, k.Kind));
        found = true;
      }
    if (!found) Fail(templ, FormatMsg(_("unbekanntes Element „%1“"), {tag}));
  }
  return b;
}

// Counterpart of ReadBand: attributes that equal the reading default are partly left out, so a
// default changed in ReadElement also changes the meaning of templates already stored.
void WriteBand(pugi::xml_node parent, const TBand& b) {
  auto n = parent.append_child("band");
  n.append_attribute("type") = BandKindName(b.Kind);
  n.append_attribute("height") = b.Height;
  if (!b.PrintWhen.empty()) n.append_attribute("printwhen") = b.PrintWhen.c_str();
  for (const auto& e : b.Elements) {
    auto x = n.append_child(ElementKindName(e.Kind));
    x.append_attribute("name") = e.Name.c_str();
    x.append_attribute("x") = e.X;
    x.append_attribute("y") = e.Y;
    x.append_attribute("w") = e.W;
    x.append_attribute("h") = e.H;
    // Indexed by TElement::TPages, so the order must follow that enum: NotFirstPage is 3 and gives
    // "notfirst". Slot 0 is never written.
    static const char* const kPages[] = {"", "first", "last", "notfirst", "notlast"};
    if (e.Pages != TElement::AllPages) x.append_attribute("pages") = kPages[e.Pages];
    // Pen and fill are stored for lines and rectangles, font and alignment for the text-like
    // kinds, neither for images. A value set on another kind is lost on saving.
    if (e.Kind == TElementKind::Line || e.Kind == TElementKind::Rect) {
      x.append_attribute("pen") = e.PenWidth;
      if (e.Filled) x.append_attribute("filled") = true;
    } else if (e.Kind != TElementKind::Image) {
      if (e.Font.Family != TFontSpec{}.Family) x.append_attribute("font") = e.Font.Family.c_str();
      x.append_attribute("size") = e.Font.Size;
      if (e.Font.Bold) x.append_attribute("bold") = true;
      if (e.Font.Italic) x.append_attribute("italic") = true;
      if (e.Align != TAlign::Left) x.append_attribute("align") = e.Align == TAlign::Right ? "right" : "center";
    }
    if (!e.Pipeline.empty()) x.append_attribute("pipeline") = e.Pipeline.c_str();
    if (!e.Field.empty()) x.append_attribute("field") = e.Field.c_str();
    if (!e.Format.empty()) x.append_attribute("format") = e.Format.c_str();
    if (!e.File.empty()) x.append_attribute("file") = e.File.c_str();
    if (e.Kind == TElementKind::Text || e.Kind == TElementKind::Computed) x.text().set(e.Text.c_str());
    if (e.Kind == TElementKind::Image && !e.ImageData.empty())
      x.text().set(Base64Encode(std::string_view(reinterpret_cast<const char*>(e.ImageData.data()), e.ImageData.size())).c_str());
  }
  for (const auto& s : b.SubReports) {
    auto sn = n.append_child("subreport");
    sn.append_attribute("pipeline") = s.Pipeline.c_str();
    WriteBand(sn, s.Detail);
  }
}

}  // namespace

// Returns a string literal, so the pointer stays valid for the whole run and need not be freed.
const char* BandKindName(TBandKind kind) {
  for (const auto& k : BandNames)
    if (k.Kind == kind) return k.Name;
  return "detail";
}

const char* ElementKindName(TElementKind kind) {
  for (const auto& k : ElementNames)
    if (k.Kind == kind) return k.Name;
  return "text";
}

// The pointers lead into this template. They become invalid when it is destroyed, when a band is
// reset, or when Groups grows and moves its entries. Bands of subreports are not in the list.
std::vector<TBand*> TReportTemplate::AllBands() {
  std::vector<TBand*> out;
  if (Title) out.push_back(&*Title);
  if (PageHeader) out.push_back(&*PageHeader);
  for (auto& g : Groups)
    if (g.Header) out.push_back(&*g.Header);
  if (Detail) out.push_back(&*Detail);
  // Footers close from the innermost group outwards: groups A and B give header A, header B,
  // detail, footer B, footer A.
  for (auto it = Groups.rbegin(); it != Groups.rend(); ++it)
    if (it->Footer) out.push_back(&*it->Footer);
  if (Summary) out.push_back(&*Summary);
  if (PageFooter) out.push_back(&*PageFooter);
  return out;
}

// Returns a complete template or throws EReportError; a partly read one never reaches the caller.
TReportTemplate ParseTemplate(std::string_view bytes, const std::string& name) {
  // Must come before the XML parser, which would reject such a layout too, but only with a message
  // about invalid XML.
  if (LooksLikeFormerLayout(bytes))
    throw EReportError(FormatMsg(
        _("Die Vorlage „%1“ stammt aus dem früheren Windows-System und kann nicht gelesen werden. Bitte legen Sie "
          "das Formular neu an oder kopieren Sie ein Standardformular."),
        {name}));
  pugi::xml_document doc;
  auto res = doc.load_buffer(bytes.data(), bytes.size());
  if (!res) Fail(name, FormatMsg(_("kein gültiges XML (%1 bei Zeichen %2)"), {res.description(), std::to_string(res.offset)}));
  auto root = doc.child("kelmoria-report");
  if (!root) Fail(name, _("das Wurzelelement „kelmoria-report“ fehlt"));
  TReportTemplate t;
  // From here on messages use the XML's own name; the name passed in serves when the attribute is
  // missing or empty.
  t.Name = root.attribute("name").as_string(name.c_str());
  if (t.Name.empty()) t.Name = name;
  // A missing or unreadable version reads as 0 and is refused by the next check.
  t.Version = root.attribute("version").as_int(0);
  if (t.Version < 1) Fail(t.Name, _("die Formatversion fehlt"));
  if (t.Version > TemplateFormatVersion)
    throw EReportError(FormatMsg(_("Die Vorlage „%1“ hat das Format %2; dieses Programm liest Vorlagen bis Format %3."),
                                 {t.Name, std::to_string(t.Version), std::to_string(TemplateFormatVersion)}));
  if (auto p = root.child("page")) {
    t.PageWidth = p.attribute("width").as_double(210);
    t.PageHeight = p.attribute("height").as_double(297);
    t.MarginLeft = p.attribute("left").as_double(15);
    t.MarginTop = p.attribute("top").as_double(15);
    t.MarginRight = p.attribute("right").as_double(15);
    t.MarginBottom = p.attribute("bottom").as_double(15);
  }
  // Also catches a width or height that is not a number, since that reads as 0.
  if (t.PageWidth <= 0 || t.PageHeight <= 0) Fail(t.Name, _("die Seitengröße ist ungültig"));
  t.MainPipeline = root.attribute("pipeline").as_string("HAUPTDATEN");
  for (auto c : root.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string tag = c.name();
    if (tag == "band") {
      TBand b = ReadBand(c, t.Name);
      switch (b.Kind) {
        // A second band of the same kind replaces the first; the same holds for header and footer
        // within a group.
        case TBandKind::Title: t.Title = std::move(b); break;
        case TBandKind::PageHeader: t.PageHeader = std::move(b); break;
        case TBandKind::Detail: t.Detail = std::move(b); break;
        case TBandKind::Summary: t.Summary = std::move(b); break;
        case TBandKind::PageFooter: t.PageFooter = std::move(b); break;
        default: Fail(t.Name, _("Gruppenbereiche stehen in einer Gruppe"));
      }
    } else if (tag == "group") {
      TGroup g;
      g.Pipeline = c.attribute("pipeline").as_string();
      g.Field = c.attribute("field").as_string();
      if (g.Field.empty()) Fail(t.Name, _("eine Gruppe braucht ein Wechselfeld"));
      for (auto b : c.children("band")) {
        TBand band = ReadBand(b, t.Name);
        if (band.Kind == TBandKind::GroupHeader) g.Header = std::move(band);
        else if (band.Kind == TBandKind::GroupFooter) g.Footer = std::move(band);
        else Fail(t.Name, _("in einer Gruppe stehen nur Gruppenkopf und Gruppenfuß"));
      }
      // Document order decides the index, and TSum::Group counts by it. Moving a group in the XML
      // therefore changes which group a sum refers to.
      t.Groups.push_back(std::move(g));
    } else if (tag == "sum") {
      TSum s;
      s.Name = c.attribute("name").as_string();
      s.Pipeline = c.attribute("pipeline").as_string();
      s.Field = c.attribute("field").as_string();
      std::string reset = c.attribute("reset").as_string("report");
      // A missing or unknown word makes the sum run over the whole report.
      s.Reset = reset == "page" ? TSumReset::Page : reset == "group" ? TSumReset::Group : TSumReset::Report;
      s.Group = c.attribute("group").as_int(0);
      if (s.Name.empty() || s.Field.empty()) Fail(t.Name, _("eine Summe braucht einen Namen und ein Feld"));
      t.Sums.push_back(std::move(s));
    } else if (tag != "page") {
      // "page" is let through above because it was already read before this loop.
      Fail(t.Name, FormatMsg(_("unbekanntes Element „%1“"), {tag}));
    }
  }
  return t;
}

// Writes the sums before the bands, but ParseTemplate takes the children in any order; only the
// order of the groups among themselves, and of the sums, is kept in the model.
std::string WriteTemplate(const TReportTemplate& t) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto root = doc.append_child("kelmoria-report");
  // The current format is written, not t.Version, because the output has the current shape
  // whatever version was read.
  root.append_attribute("version") = TemplateFormatVersion;
  root.append_attribute("name") = t.Name.c_str();
  root.append_attribute("pipeline") = t.MainPipeline.c_str();
  auto p = root.append_child("page");
  p.append_attribute("width") = t.PageWidth;
  p.append_attribute("height") = t.PageHeight;
  p.append_attribute("left") = t.MarginLeft;
  p.append_attribute("top") = t.MarginTop;
  p.append_attribute("right") = t.MarginRight;
  p.append_attribute("bottom") = t.MarginBottom;
  for (const auto& s : t.Sums) {
    auto n = root.append_child("sum");
    n.append_attribute("name") = s.Name.c_str();
    if (!s.Pipeline.empty()) n.append_attribute("pipeline") = s.Pipeline.c_str();
    n.append_attribute("field") = s.Field.c_str();
    n.append_attribute("reset") = s.Reset == TSumReset::Page ? "page" : s.Reset == TSumReset::Group ? "group" : "report";
    // The index means something only with a group reset; otherwise it is left out and reads back
    // as 0.
    if (s.Reset == TSumReset::Group) n.append_attribute("group") = s.Group;
  }
  if (t.Title) WriteBand(root, *t.Title);
  if (t.PageHeader) WriteBand(root, *t.PageHeader);
  for (const auto& g : t.Groups) {
    auto n = root.append_child("group");
    if (!g.Pipeline.empty()) n.append_attribute("pipeline") = g.Pipeline.c_str();
    n.append_attribute("field") = g.Field.c_str();
    if (g.Header) WriteBand(n, *g.Header);
    if (g.Footer) WriteBand(n, *g.Footer);
  }
  if (t.Detail) WriteBand(root, *t.Detail);
  if (t.Summary) WriteBand(root, *t.Summary);
  if (t.PageFooter) WriteBand(root, *t.PageFooter);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace kelmoria::report
