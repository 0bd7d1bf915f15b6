#pragma once
// The window of the batch article test: the log files, the pictures and
// the csv table to write, the extent of the walk and Start, Stop, Ende.

#include <string>

#include <QDialog>

#include "ArtivonXIterate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace kelmoria::configurator::artivonx {

class TForm_IterateNodes : public QDialog, public IIterateNodesWindow {
 public:
  TForm_IterateNodes(const std::string& aManufID, const std::string& aCaption, bool aHasNextSibling,
                     QWidget* parent = nullptr);

  TItMode Mode() const override { return fMode; }
  void Pump() override;
  void Started() override;
  bool FollowingSiblings() const override;
  void ShowStatus(const std::string& aCounts, const std::string& aPath) override;
  std::string LogFileName() const override;
  std::string ErrorFileName() const override;
  bool MakePictures() const override;
  int PictureWidth() const override;
  int PictureHeight() const override;
  std::string GetArticleBitmapFileName(const std::string& aArticleID, int aCounter) override;
  bool MakeCsv() const override;
  std::string CsvFileName() const override;

  void Start();
  void Stop() { fMode = TItMode::itStop; }
  void End() { fMode = TItMode::itEnd; }

  TItMode fMode = TItMode::itStop;
  std::string fManufID;
  QPushButton* ButtonStart;
  QPushButton* ButtonStop;
  QPushButton* ButtonEnd;
  QRadioButton* ExtentSubtree;
  QRadioButton* ExtentFollowing;  // null without a next sibling
  QLineEdit* LogFile;
  QLineEdit* ErrorFile;
  QCheckBox* Pictures;
  QSpinBox* PicWidth;
  QSpinBox* PicHeight;
  QLineEdit* PictureFolder;
  QLineEdit* Prefix;
  QLineEdit* Suffix;
  QCheckBox* Counter;
  QCheckBox* Csv;
  QLineEdit* CsvFile;
  QTabWidget* Pages;
  QLabel* StatusCounts;
  QLabel* StatusPath;

 private:
  void UpdatePages();
};

// The hidden action "Artikel testen": the test over the root's selected
// node with the process-wide test state set; "Fertig" or "Unvollständig!!!"
// at its end. aMakeWindow null: the window above, shown.
void RunIterateNodes(TRootNode& aRoot, QWidget* aOwner, const TIterateNodesWindowFactory& aMakeWindow = {});

}  // namespace kelmoria::configurator::artivonx
