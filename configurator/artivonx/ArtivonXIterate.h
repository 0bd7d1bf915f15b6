#pragma once
// The batch article test: from a node at or below a manufacturer the walk
// selects every node of the subtree (or of the following siblings too),
// checks each article it meets and writes the complete log, the error log,
// the one-line summary, optionally the host's picture of each article and
// a csv table. The window that steers it is a window layer of its own.

#include <functional>
#include <memory>
#include <string>

namespace kelmoria::configurator::artivonx {

class TCustomNode;
class TRootNode;

enum class TItMode { itRun, itStop, itEnd, itUnVisible };

// What the window of the test offers the walk.
class IIterateNodesWindow {
 public:
  virtual ~IIterateNodesWindow() = default;
  virtual TItMode Mode() const = 0;
  // Runs the window messages once (the buttons change the mode).
  virtual void Pump() = 0;
  // The first pass in itRun: the file names and the extent are fixed now.
  virtual void Started() = 0;
  // The second extent: the start node's following siblings as well.
  virtual bool FollowingSiblings() const = 0;
  virtual void ShowStatus(const std::string& aCounts, const std::string& aPath) = 0;
  virtual std::string LogFileName() const = 0;
  virtual std::string ErrorFileName() const = 0;
  virtual bool MakePictures() const = 0;
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  // The picture file of an article (empty when its folder cannot be made).
  virtual std::string GetArticleBitmapFileName(const std::string& aArticleID, int aCounter) = 0;
  virtual bool MakeCsv() const = 0;
  virtual std::string CsvFileName() const = 0;
};

// Makes the window for the manufacturer id, the start node's caption and
// whether the start node has a next sibling (the second extent).
using TIterateNodesWindowFactory =
    std::function<std::unique_ptr<IIterateNodesWindow>(const std::string& aManufID, const std::string& aCaption,
                                                       bool aHasNextSibling)>;

// The picture file name: folder (made when missing; empty result when it
// still does not exist), prefix, the article id made safe, the counter
// when asked, suffix and ".jpg".
std::string ArticleBitmapFileName(const std::string& aFolder, const std::string& aPrefix, const std::string& aSuffix,
                                  bool aWithCounter, const std::string& aArticleID, int aCounter);

// The article id as a file name part: path separators, characters that
// file systems refuse and control characters become "_".
std::string SafeFileNamePart(const std::string& aText);

// True when the walk reached its end, false when it was ended with "Ende"
// or refused (aShowMessage gets the reason). Appends one text line per
// log entry and closes the file after each; throws with the file's name
// when a log or picture cannot be written.
bool IterateNode(TRootNode& aRoot, TCustomNode* aNode, const TIterateNodesWindowFactory& aMakeWindow,
                 const std::function<void(const std::string&)>& aShowMessage);

}  // namespace kelmoria::configurator::artivonx
