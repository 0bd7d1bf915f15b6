#pragma once
// The result window of the similar-address search, with the question
// before a new address is saved or as a plain list, and its export.

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace kelmoria {

class TDMAdressDuplettenPruefung;
class TDMMain;
namespace memtable {
class TMemTable;
}

class TFormAdressDuplettenPruefung : public QDialog {
  Q_OBJECT
 public:
  TFormAdressDuplettenPruefung(TDMAdressDuplettenPruefung& suche, bool mitFrage, QWidget* parent = nullptr);
  // The grid's context menu "Export": the file written (and opened).
  std::string Export();

  QFrame* PanelFrage;
  QLabel* LabelFrage;
  QTableView* Grid;
  QFrame* PanelButtons;
  QPushButton *BitBtnOK, *BitBtnAbbrechen;
  QMenu* PopupMenu;

 private:
  TDMAdressDuplettenPruefung& suche_;
};

// With the question and the OK and Abbrechen buttons, modally; the result.
int ZeigeAehnlicheAdressen(TDMAdressDuplettenPruefung& suche, QWidget* parent = nullptr);
// Only the list, modally.
int ZeigeAehnlicheAdressenListe(TDMAdressDuplettenPruefung& suche, QWidget* parent = nullptr);

// The check the address editor runs before a new master is saved in sales
// mode: true when no similar master exists or the user still wants to
// save it (OK in the window).
bool AehnlicheAdressenPruefen(TDMMain& dm, const std::string& id, const std::string& name1, const std::string& name2,
                              const std::string& name3, const std::string& strasse, const std::string& plz,
                              QWidget* parent = nullptr);

// The result as a SYLK spreadsheet in a new, uniquely named file of the
// program's private temporary folder; the file's path.
std::string WriteSylkFile(const memtable::TMemTable& table, const std::vector<std::pair<std::string, std::string>>& columns);

}  // namespace kelmoria
