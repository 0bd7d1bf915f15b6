#pragma once
// The template model of the report engine and its XML form. Lengths are
// millimetres; element positions are relative to their band. The XML is
// versioned (root attribute "version"); a text of a newer version, or a
// layout of the former Windows system, is refused with a German message
// naming the template.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelmoria::report {

// Every failure of the engine: a German message naming template and element.
class EReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int TemplateFormatVersion = 1;

enum class TBandKind { Title, PageHeader, GroupHeader, GroupFooter, Detail, Summary, PageFooter };
enum class TElementKind { Text, Field, Computed, Image, RichText, Line, Rect };
enum class TAlign { Left, Center, Right };

struct TFontSpec {
  std::string Family = "Liberation Sans";
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

struct TElement {
  TElementKind Kind = TElementKind::Text;
  std::string Name;                     // shown in messages and the editor
  double X = 0, Y = 0, W = 40, H = 5;   // mm within the band; a line runs from (X,Y) to (X+W,Y+H)
  TFontSpec Font;
  TAlign Align = TAlign::Left;
  std::string Text;                     // static text, or the expression of a computed field
  std::string Pipeline;                 // empty: the band's pipeline
  std::string Field;                    // data field, rich text or image field
  std::string Format;                   // display format ("#,##0.00 €", "dd.MM.yyyy")
  std::string File;                     // image from a file
  std::vector<std::uint8_t> ImageData;  // image kept in the template
  double PenWidth = 0.2;                // mm, lines and rectangles
  bool Filled = false;                  // rectangle filled grey
  // Pages the element is printed on: all, or only the first, the last,
  // all but the first, all but the last (carried sums, "Übertrag").
  enum TPages { AllPages, FirstPage, LastPage, NotFirstPage, NotLastPage } Pages = AllPages;
};

struct TSubReport;

struct TBand {
  TBandKind Kind = TBandKind::Detail;
  double Height = 5;
  // An expression of the computed fields' language over the band's record:
  // the band (with its subreports) is left out, taking no room, when it
  // gives 0 or an empty text ("[Rabatt]": a discount line only with a
  // discount). Empty: always printed. Page header and footer ignore it.
  std::string PrintWhen;
  std::vector<TElement> Elements;
  std::vector<TSubReport> SubReports;  // printed after the band, one row band per record
};

// A detail band over a second pipeline, printed below its owner band.
struct TSubReport {
  std::string Pipeline;
  TBand Detail;
};

struct TGroup {
  std::string Pipeline;  // empty: the main pipeline
  std::string Field;     // the break field
  std::optional<TBand> Header, Footer;
};

enum class TSumReset { Report, Page, Group };

// A running sum over a field, added up at each record of its pipeline.
struct TSum {
  std::string Name;
  std::string Pipeline;  // empty: the main pipeline
  std::string Field;
  TSumReset Reset = TSumReset::Report;
  int Group = 0;         // with Reset Group: index into Groups
};

struct TReportTemplate {
  int Version = TemplateFormatVersion;
  std::string Name;
  double PageWidth = 210, PageHeight = 297;
  double MarginLeft = 15, MarginTop = 15, MarginRight = 15, MarginBottom = 15;
  std::string MainPipeline = "HAUPTDATEN";
  std::optional<TBand> Title, PageHeader, Detail, Summary, PageFooter;
  std::vector<TGroup> Groups;
  std::vector<TSum> Sums;

  // Every band in print order of the model (for editors and checks).
  std::vector<TBand*> AllBands();
};

// Reads a stored template. name: the template's name for messages (the
// XML's own name is used when it has one).
TReportTemplate ParseTemplate(std::string_view bytes, const std::string& name);
std::string WriteTemplate(const TReportTemplate& t);

const char* BandKindName(TBandKind kind);
const char* ElementKindName(TElementKind kind);

}  // namespace kelmoria::report
