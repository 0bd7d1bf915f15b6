#pragma once
// The profile dialog: a profile grouped by manufacturer, its items
// deleted one by one or all, the profile saved to a file or loaded from one.

#include <functional>

#include <QDialog>

class QAction;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmoria::configurator::artivonx {

class TProfileItem;
class TProfiles;

class TForm_XProfiles : public QDialog {
 public:
  explicit TForm_XProfiles(QWidget* parent = nullptr);
  // Shows the profile; the rows are rebuilt from it.
  void Init(TProfiles* aProfiles);

  static TProfileItem* ItemOf(const QTreeWidgetItem* aRow);

  QAction* Action_Save;
  QAction* Action_Open;
  QAction* Action_DeleteAll;
  QAction* Action_Delete;
  QTreeWidget* Tree;
  QStatusBar* StatusBar;

  // The file dialogs (empty: cancelled) and the error message; tests answer them.
  std::function<QString()> AskSaveFile;
  std::function<QString()> AskOpenFile;
  std::function<void(const QString& text)> ShowError;

 private:
  void Save();
  void Open();
  void DeleteAll();
  void DeleteSelected();
  QString AskFile(bool save);
  TProfiles* fProfiles = nullptr;
};

// The profile dialog, modal, on aProfiles. Unless it ends with OK the items
// are put back as they were, so deletions and loads are undone (UseProfile
// is kept either way). aRun shows it (null: exec).
bool ShowProfilesDialog(TProfiles& aProfiles, QWidget* aOwner,
                        const std::function<int(TForm_XProfiles&)>& aRun = {});

}  // namespace kelmoria::configurator::artivonx
