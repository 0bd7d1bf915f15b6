#pragma once
// Notes of one level (general, a project's own, one document's): a list
// with navigator, each note edited in the rich-text editor, and the window
// "Notizen" that shows the list on its own.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Database.h"
#include "UnitConfig.h"

class QAction;

namespace kelmoria {

class TDMMain;
namespace db {
class TDataSetModel;
class TDBGrid;
class TDBNavigator;
}  // namespace db

class TFrameNotizen : public QWidget {
  Q_OBJECT
 public:
  TFrameNotizen(TDMMain& dm, QWidget* parent = nullptr);
  ~TFrameNotizen() override;

  // The level and the transaction (none: the frame's own); loads the list.
  void Init(const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction);
  void Refresh();
  void EndEdit(bool post);
  // Opens the rich-text editor on the current note; true when it was posted.
  bool EditNotiz();

  db::TTransaction IBTransaction1;
  db::TDataSetModel* IBDataSet1;
  db::TDBGrid* wwDBGrid1;
  db::TDBNavigator* Navigator;
  QAction* A_Ausgabe;
  // The rich-text editor "Notiz" on a text; the edited text on OK. Tests
  // replace it; by default the text-module editor window opens.
  std::function<std::optional<std::string>(const std::string& text)> OnEditText;
  bool EigeneTransaktion() const { return transaction_ == &IBTransaction1; }

 private:
  void CommitOwn(bool retaining);
  TDMMain& dm_;
  bool editing_ = false;
  TUID projID_, vorgangID_;
  db::TTransaction* transaction_ = nullptr;
};

class TFormNotizen : public QDialog {
  Q_OBJECT
 public:
  TFormNotizen(TDMMain& dm, QWidget* parent = nullptr);
  void Init(const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction);
  TFrameNotizen* Frame;
};

// Creates the window without owner, initialises it, shows it modally.
void ShowNotizen(TDMMain& dm, const std::string& projID, const std::string& vorgangID, db::TTransaction* transaction);

// The printing of "Drucken" is the slot TSalesOrdersSlots::NotizenDruck;
// empty: the action is off.

}  // namespace kelmoria
