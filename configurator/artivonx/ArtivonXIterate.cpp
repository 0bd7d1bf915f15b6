/*
 * Walks a part of the catalogue tree node by node and tests the articles it meets. IterateNode
 * loops through pumping the window, loading children, NextNode, Select and the test; the window
 * supplies mode, extent and file names, and its Pump is what lets a user stop or end the run. Log
 * lines are appended while the walk goes on, whereas the csv lines are gathered and written at the
 * end. An article that fails to load counts as an error, but a picture file that cannot be opened
 * ends the walk with an exception.
 */
#include "ArtivonXIterate.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QFile>

#include "ArtivonXRootNode.h"
#include "OCDArticleDiagnostics.h"
#include "Translation.h"
#include "zqUtilsGraphics.h"

namespace kelmoria::configurator::artivonx {

namespace fs = std::filesystem;

namespace {

void AppendLine(const std::string& aFile, const std::string& aLine) {
  std::ofstream out(aFile, std::ios::binary | std::ios::app);
  out << aLine << '\n';
  if (!out) throw std::runtime_error(WithArgs(_("Die Datei %1 kann nicht geschrieben werden."), {aFile}));
}

std::string LinesAsBlanks(std::string aText) {
  for (char& c : aText)
    if (c == '\r' || c == '\n') c = ' ';
  return aText;
}

// The text a"b becomes "a""b", the csv way of keeping a quote inside a field.
std::string Quoted(const std::string& aText) {
  std::string out = "\"";
  for (char c : aText) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string WithoutFinalBreak(std::string aText) {
  while (!aText.empty() && (aText.back() == '\n' || aText.back() == '\r')) aText.pop_back();
  return aText;
}

// The walk's next node: down, else on, else up until a level with a next
// node; null when the boundary's level is reached.
TCustomNode* NextNode(TCustomNode* aCurrent, TCustomNode* aBoundary) {
  if (TCustomNode* child = aCurrent->GetChildNode()) return child;
  if (TCustomNode* next = aCurrent->GetNextNode()) return next;
  if (aCurrent->GetFirstNode() == aBoundary->GetFirstNode()) return nullptr;
  // The level check comes before the step to the next node. With start node S, its child C and its
  // sibling T, climbing from C reaches S, which is on the boundary's level, so the walk ends
  // before T. With the boundary raised to the parent of S, the same climb goes on to T.
  for (TCustomNode* parent = aCurrent->GetPrevLevel(); parent; parent = parent->GetPrevLevel()) {
    if (parent->GetFirstNode() == aBoundary->GetFirstNode()) return nullptr;
    if (TCustomNode* next = parent->GetNextNode()) return next;
  }
  return nullptr;
}

}  // namespace

std::string SafeFileNamePart(const std::string& aText) {
  std::string out = aText;
  for (char& c : out) {
    // The unsigned value matters: where char is signed, a UTF-8 byte above 0x7F would be negative,
    // count as below 0x20 and be replaced.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      c = '_';
  }
  // "." and ".." would name a folder
  if (out == "." || out == "..") out = std::string(out.size(), '_');
  return out;
}

std::string ArticleBitmapFileName(const std::string& aFolder, const std::string& aPrefix, const std::string& aSuffix,
                                  bool aWithCounter, const std::string& aArticleID, int aCounter) {
  std::error_code ec;
  if (aFolder.empty()) return {};
  fs::create_directories(aFolder, ec);
  if (!fs::is_directory(aFolder, ec)) return {};
  // Prefix "P", id "A/1", counter 7 and suffix "_x" give "PA_17_x.jpg".
  std::string name = aPrefix + SafeFileNamePart(aArticleID);
  if (aWithCounter) name += std::to_string(aCounter);
  name += aSuffix + ".jpg";
  // prefix and suffix are typed by the user: the picture stays in its folder
  return (fs::path(aFolder) / SafeFileNamePart(name)).string();
}

bool IterateNode(TRootNode& aRoot, TCustomNode* aNode, const TIterateNodesWindowFactory& aMakeWindow,
                 const std::function<void(const std::string&)>& aShowMessage) {
  // GetManufNode looks only above a node, so the start node itself is tried first. A null node
  // ends in the refusal below, so aNode is not null after it.
  TCustomManufNode* manuf = aNode ? dynamic_cast<TCustomManufNode*>(aNode) : nullptr;
  if (aNode && !manuf) manuf = aNode->GetManufNode();
  if (!manuf) {
    if (aShowMessage)
      aShowMessage(_("Bitte eine Herstellernode oder eine beliebige Node unterhalb eines Herstellers wählen!"));
    return false;
  }
  std::unique_ptr<IIterateNodesWindow> window =
      aMakeWindow(manuf->GetManufacturerID(), aNode->GetCaption(), aNode->GetNextNode() != nullptr);
  std::vector<std::string> csvLines;
  int count = 0, errors = 0, pool = 0;
  TCustomArticleNode* previous = nullptr;
  TCustomNode* boundary = aNode;
  TCustomNode* current = aNode;
  bool started = false;
  const std::string line(80, '+');
  for (;;) {
    while (window->Mode() == TItMode::itStop) window->Pump();
    // Ending here skips the totals and the csv file; the log lines appended so far stay.
    if (window->Mode() == TItMode::itEnd) return false;
    if (!started) {
      started = true;
      window->Started();
      // Raising the boundary one level lets NextNode go on to the siblings; a start node without a
      // parent level keeps its own.
      if (window->FollowingSiblings() && boundary->GetPrevLevel()) boundary = boundary->GetPrevLevel();
    }
    window->ShowStatus(std::to_string(errors) + _(" Fehler von ") + std::to_string(count), current->GetCaptionPath());
    window->Pump();
    // the level below a node exists once it was shown (Select builds it)
    current->LoadChildNodes();
    TCustomNode* next = NextNode(current, boundary);
    if (!next) break;
    current = next;
    aRoot.Select(current);
    window->Pump();
    if (auto* articleNode = dynamic_cast<TCustomArticleNode*>(current)) {
      ++count;
      const std::string path = LinesAsBlanks(current->GetCaptionPath());
      TOCDArticle* article = nullptr;
      std::string errorLog, minLog;
      bool passed = false;
      // broken catalogue data is what the test looks for: an article that
      // cannot be loaded is reported as failed and the walk goes on
      try {
        article = dynamic_cast<TOCDArticle*>(articleNode->GetArticle());
        // An article of another type leaves article null without an exception and is then counted
        // as an error with an empty log text.
        if (article) {
          errorLog = WithoutFinalBreak(GetErrorLogReport(*article));
          passed = article->IsCommercialValid(false) && article->IsVisiblePropertiesWithValue();
          minLog = GetErrorLog_Min(*article);
        }
      } catch (const std::exception& e) {
        errorLog = e.what();
        passed = false;
        article = nullptr;
      }
      AppendLine(window->LogFileName(), path);
      AppendLine(window->LogFileName(), line);
      AppendLine(window->LogFileName(), errorLog);
      const std::string summaryFile = window->LogFileName() + "_min";
      if (passed) {
        AppendLine(summaryFile, Quoted("i.O.") + ";" + minLog + Quoted(current->GetCaptionPath()));
      } else {
        ++errors;
        AppendLine(window->ErrorFileName(), path);
        AppendLine(window->ErrorFileName(), line);
        AppendLine(window->ErrorFileName(), errorLog);
        AppendLine(summaryFile, Quoted("Fehler") + ";" + minLog + Quoted(current->GetCaptionPath()));
      }
      const std::string basic = article ? article->Get_ArticleBasicNumber() : current->GetName();
      // Pictures are made for failed articles too; an empty answer from the host writes no file.
      if (window->MakePictures() && aRoot.OnArticleBitmap3D) {
        // the host's picture file, byte for byte: no code page in between
        const std::vector<std::uint8_t> bytes = aRoot.OnArticleBitmap3D(window->PictureWidth(), window->PictureHeight());
        QByteArray stream(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        if (!stream.isEmpty()) {
          BitmapStreamToJpegStream(stream);
          const std::string file = window->GetArticleBitmapFileName(basic, count);
          QFile out(QString::fromStdString(file));
          if (file.empty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(stream) != stream.size())
            throw std::runtime_error(WithArgs(_("Die Datei %1 kann nicht geschrieben werden."), {file}));
        }
      }
      if (window->MakeCsv() && article) {
        const std::string file = window->GetArticleBitmapFileName(basic, count);
        try {
          csvLines.push_back(Get_csvInfo(*article, fs::path(file).filename().string()));
        } catch (const std::exception&) {
          // its error is in the logs already
        }
      }
      // Frees the article tested before this one, so articles do not pile up; the last one stays
      // loaded after the walk.
      if (previous && previous != articleNode) previous->FreeArticle();
      previous = articleNode;
      // pool reaches 100 with the 100th article, so the first call comes at the 101st and the next
      // at the 202nd.
      if (pool == 100) {
        if (aRoot.OnClearBlockPool) aRoot.OnClearBlockPool();
        pool = 0;
      } else {
        ++pool;
      }
    }
    // Runs for folders as well as articles, so pictures do not pile up in the nodes over a long
    // walk.
    current->SetBitmap(QImage());
  }
  // the logs are read by tools: their fixed words stay as they are
  const std::string total =
      "ArticleCount total : " + std::to_string(count) + " ArticleCount errors : " + std::to_string(errors);
  AppendLine(window->LogFileName(), total);
  AppendLine(window->ErrorFileName(), total);
  // The csv file is not opened before this point, so a run ended early leaves an older one as it
  // was.
  if (window->MakeCsv()) {
    std::ofstream out(window->CsvFileName(), std::ios::binary | std::ios::trunc);
    for (const auto& l : csvLines) out << l << '\n';
    if (!out) throw std::runtime_error(WithArgs(_("Die Datei %1 kann nicht geschrieben werden."), {window->CsvFileName()}));
  }
  return true;
}

}  // namespace kelmoria::configurator::artivonx
