#pragma once
// The window in which the user sets the commercial properties of one
// article: the tree of the article's managers, the end article number, the
// price and the long texts below, and the tool bar of the copy and user
// profiles. Embedded in the control or shown modally for one article.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "typen_OCD.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QGroupBox;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace kelmoria::configurator {
class TCustomArticle;
class TCustomTreeViewManager;
class TOCDArticle;
class TOCDArticleProperty;
}  // namespace kelmoria::configurator

namespace kelmoria::configurator::artivonx {

class TProfiles;
class TPropertyEditLink;

class TForm_PropertyEditor : public QDialog {
 public:
  explicit TForm_PropertyEditor(QWidget* parent = nullptr);
  ~TForm_PropertyEditor() override;

  // Binds the window to an article (or none) and its root manager.
  void Init(TCustomArticle* aArticle, bool aShowCheckBox, TCustomTreeViewManager* aTVMan);
  // Refreshes texts, hidden rows, the number, the price and the long texts.
  void Output();
  // The ticked property rows' properties in tree order.
  void GetCheckedProperties(std::vector<TOCDArticleProperty*>& aList) const;
  bool ShowCheckBox() const { return fOptions.count(TPropertyEditorOption::peShowPropertyCheckBox) != 0; }
  const TPropertyEditorOptions& Options() const { return fOptions; }
  // The copy profile and the user profile (not owned; none: their actions stay off).
  void SetProfiles(TProfiles* aCopyProfile, TProfiles* aUserProfile);
  // Embedded in the control: no button row.
  void SetEmbedded(bool aEmbedded);
  TCustomArticle* Article() const { return fArticle; }

  // Opens the editor of a row's value and ends or cancels it (as the tree does).
  void BeginEditNode(QTreeWidgetItem* aNode);
  void EndEditNode();
  void CancelEditNode();
  // The open editor control (none while nothing is edited).
  QWidget* Editor() const;

  QAction* Action_ShowDisabledProperties;
  QAction* Action_ShowCheckBoxProperties;
  QAction* Action_SelectAllCheckBoxes;
  QAction* Action_CopyCheckedProperties;
  QAction* Action_ApplyCopiedProperties;
  QAction* Action_ProfilCheckedProperty;
  QAction* Action_ApplyProfil;
  QAction* Action_Dialog;
  QAction* Action_Errors;
  QAction* Action_ShowDebugg;
  QAction* Action_PropertyValueViewOption;
  QAction* Action_ValueText;
  QAction* Action_ValueCode;
  QAction* Action_ValueCodeAndText;
  QAction* Action_SaveDump;
  QAction* Action_OK;
  QGroupBox* ModeGroup;
  QRadioButton* UserMode;
  QRadioButton* DebugMode;
  QWidget* Panel4;  // the article graphic's area
  QToolBar* MainToolBar;
  QToolBar* ErrorToolBar;
  QWidget* ToolBarRow;
  QTreeWidget* Tree;
  QLineEdit* EndArticleNumber;
  QLineEdit* Price;
  QPlainTextEdit* LongText;
  QWidget* ButtonPanel;
  QTimer* ErrorTimer;

  // The message and question boxes and the dump file dialog; tests answer them.
  std::function<void(const QString& text)> ShowError;
  std::function<void(const QString& text)> ShowInfo;
  std::function<bool(const QString& text)> AskYesNo;
  std::function<QString(const QString& proposal)> AskDumpFile;
  // A picture of the article of the given size from the host, as the
  // bytes of a picture file (empty: none).
  std::function<std::vector<std::uint8_t>(int width, int height)> OnArticleBitmap3D;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int aResult) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTree();
  void AddRows(QTreeWidgetItem* aParent, TCustomTreeViewManager* aOwner, int aCount, bool aTop);
  void RefreshItem(QTreeWidgetItem* aItem);
  void SetCheckBoxOption(bool aOn);
  void SetValueDisplay(int aMode);
  void UpdateApplyCopied();
  void CopyCheckedProperties();
  void ApplyCopiedProperties();
  void SaveCheckedAsOwnStandard();
  void ShowProfileDialog();
  void SelectAll();
  void ShowErrorReport();
  void SaveDump();
  void SaveUserProfile();
  void Reinit() { Init(fArticle, ShowCheckBox(), fTVMan); }

  TCustomArticle* fArticle = nullptr;
  TCustomTreeViewManager* fTVMan = nullptr;
  TPropertyEditorOptions fOptions;
  TProfiles* fCopyProfile = nullptr;
  TProfiles* fUserProfile = nullptr;
  std::unique_ptr<TPropertyEditLink> fLink;
  bool fEmbedded = false;
  int fValueMode = 0;  // 0 text, 1 code, 2 code and text
};

// The editor as a modal dialog on one article, with the caption
// "Fakturaeigenschaften (OCD)"; the host draws the article graphic into
// Panel4 through the article's graphic callback. The dialog's result
// (QDialog::Accepted for OK). aRun shows it (null: exec).
int ShowPropertyEditorDialog(TOCDArticle& aArticle, TProfiles* aCopyProfile, TProfiles* aUserProfile,
                             QWidget* aOwner = nullptr,
                             const std::function<int(TForm_PropertyEditor&)>& aRun = {});

// The manager stored in a tree row (none for rows its parent answers for).
TCustomTreeViewManager* ManagerOf(const QTreeWidgetItem* aNode);

}  // namespace kelmoria::configurator::artivonx
