/*
 * Checks a search text, builds the upper-case pattern, keeps each search node's history in
 * qvoConfig and runs the search that fills a node's children. DoSearch drops the old hits, selects
 * the node, asks the server for the manufacturer above it and turns the answer lines into
 * catalogue items. It sends the text as it gets it and does not touch the history, so the check,
 * the pattern and the history are left to its caller.
 */
#include "ArtivonXSearch.h"

#include <QString>

#include "ArtivonXNodes.h"
#include "ArtivonXRootNode.h"
#include "Translation.h"
#include "UnitConfig.h"

namespace kelmoria::configurator::artivonx {

namespace {

// Upper case letter by letter, as the server's upper() does ("ß" stays).
QString Upper(const QString& aText) {
  // QString::toUpper would turn "ß" into "SS" and lengthen the text; QChar maps one to one, so
  // "Maß" becomes "MAß".
  QString out = aText;
  for (QChar& c : out) c = c.toUpper();
  return out;
}

// The manufacturers whose hits a search in "KI" shows when it has none of its own.
struct TSearchFallback {
  const char* ManufacturerID;
  const char* Marker;
};
constexpr TSearchFallback kKIFallbacks[] = {
    {"H0", "::h0x::"}, {"H4", "::h4x::"}, {"H6", "::h6x::"}, {"H8", "::h8x::"}, {"MATR", "::matr::"}};

// Every answer line read as an article item of the catalogue.
std::string AsArticleLines(const std::string& aAnswer) {
  // "X1\r\n\nX2" becomes "-1;A;-1;X1\n-1;A;-1;X2\n". Blank lines add nothing, so an answer without
  // hits stays empty, which is what DoSearch tests.
  std::string out;
  std::size_t start = 0;
  while (start < aAnswer.size()) {
    std::size_t end = aAnswer.find('\n', start);
    if (end == std::string::npos) end = aAnswer.size();
    std::string line = aAnswer.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out += "-1;A;-1;" + line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string SearchTextError(const std::string& aSearchText) {
  // Counts UTF-16 units, not the bytes of the std::string: 200 umlauts pass although they take 400
  // bytes.
  if (QString::fromStdString(aSearchText).size() > static_cast<qsizetype>(kMaxSearchTextLength))
    return WithArgs(_("Der Suchtext ist zu lang: höchstens %1 Zeichen."), {std::to_string(kMaxSearchTextLength)});
  if (aSearchText.find('%') != std::string::npos) return _("Das Zeichen \"%\" kann nicht gesucht werden.");
  return {};
}

std::string SearchPattern(const std::string& aSearchText, bool aPartial) {
  return (aPartial ? "%" : "") + Upper(QString::fromStdString(aSearchText)).toStdString() + "%";
}

std::vector<std::string> WithSearchText(std::vector<std::string> aHistory, const std::string& aSearchText) {
  const QString text = QString::fromStdString(aSearchText);
  // Removing the same text first means that repeating a search in a full list costs no other
  // entry; the loop below then leaves at most 9, so the insert ends at 10.
  std::erase_if(aHistory, [&](const std::string& h) {
    return QString::fromStdString(h).compare(text, Qt::CaseInsensitive) == 0;
  });
  while (aHistory.size() >= kMaxSearchHistory) aHistory.pop_back();
  aHistory.insert(aHistory.begin(), aSearchText);
  return aHistory;
}

std::vector<std::string> LoadSearchHistory(const std::string& aNamePath) {
  std::vector<std::string> out;
  if (!qvoConfig) return out;
  const QString stored = QString::fromStdString(qvoConfig->GetArtivonSearchHistory(aNamePath, ""));
  for (const QString& line : stored.split('\n', Qt::SkipEmptyParts)) out.push_back(line.trimmed().toStdString());
  return out;
}

void StoreSearchHistory(const std::string& aNamePath, const std::vector<std::string>& aHistory) {
  if (!qvoConfig) return;
  std::string text;
  // Line breaks stand only between entries, the form LoadSearchHistory splits.
  for (const auto& h : aHistory) text += (text.empty() ? "" : "\n") + h;
  qvoConfig->SetArtivonSearchHistory(aNamePath, "", text);
}

bool TOCDSearchNode::DoSearch(const std::string& aSearchText) {
  FreeChildNodes();
  TRootNode* root = GetRootNode();
  if (root) root->Select(this);
  auto* manuf = dynamic_cast<TOCDManufNode*>(GetManufNode());
  TComConnection* con = manuf ? manuf->GetOCDCon() : nullptr;
  bool found = false;
  if (con && con->Connected()) {
    // the pattern goes to the server as a bound value, never as query text
    auto ask = [&](const std::string& aManufID) {
      // A failed call gives an empty string and so counts as no hits.
      auto answer = CallOCD(con, katalia::dispid::ocdGetArticleSearch, {aManufID, aSearchText, "DE", rpc::TRpcValue{}});
      return answer ? AsArticleLines(AnswerText(*answer, 3)) : std::string();
    };
    const std::string own = manuf->GetManufacturerID();
    std::string lines = ask(own);
    if (!lines.empty()) {
      AddCatalogItems(this, nullptr, own, lines);
      found = true;
    } else if (own == "KI") {
      for (const TSearchFallback& f : kKIFallbacks) {
        lines = ask(f.ManufacturerID);
        if (lines.empty()) continue;
        AddCatalogItems(this, nullptr, f.ManufacturerID, lines, [&f](TOCDCatalogXCFRec& rec) {
          // Tells these hits from the manufacturer's own: series "AB" found under H4 gets the
          // RefSerie "::h4x::ab".
          rec.RefSerie = f.Marker + QString::fromStdString(rec.SerieID).toLower().toStdString();
        });
        found = true;
        break;
      }
    }
  }
  // The host is told after an empty search too; a first child is reported only when there is one.
  if (root && root->OnGotoNode) {
    root->OnGotoNode(this, false);
    if (GetChildNode()) root->OnGotoNode(GetChildNode(), false);
  }
  return found;
}

}  // namespace kelmoria::configurator::artivonx
