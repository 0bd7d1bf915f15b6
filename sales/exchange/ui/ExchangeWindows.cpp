/*
 * Connects the order exchange with the Qt windows by filling global slots with handlers. A handler
 * takes the file name it is given or asks for one, then passes the main database and, for the
 * exchange itself, a dialog object to the code that reads or writes. The ending of the name
 * decides between packed and plain XML. RegisterPlanungsdateien wraps the import handler it finds
 * in the slot, so RegisterExchangeWindows has to run before it. Empty keys and false tell the
 * caller that nothing was imported or exported.
 */
#include "ExchangeWindows.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "SalesExchangeSlots.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "UnitDMMain.h"
#include "UnitDMProjekte.h"
#include "UnitDialogHelpers.h"
#include "QtText.h"
#include "SalesOrdersSlots.h"
#include "UnitSalesShellHooks.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangDialogs.h"
#include "UnitVorgangOperationen.h"
#include "SharedSlots.h"

namespace kelmoria {

namespace {

// Removes trailing blanks only; a text of nothing but blanks becomes empty.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

QString Filter() { return Q(_("Vorgang (*.qvos);;XML (*.xml)")); }

}  // namespace

void TQtVorgangExportDialogs::Error(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtError, mbOK, parent_);
}
void TQtVorgangExportDialogs::Warning(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtWarning, mbOK, parent_);
}
void TQtVorgangExportDialogs::Information(const std::string& text) {
  MessageDlg(Q(text), TMsgDlgType::mtInformation, mbOK, parent_);
}
// Only an explicit yes counts; every other result, such as a closed box, is a no.
bool TQtVorgangExportDialogs::Confirm(const std::string& text) {
  return MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo, parent_) == mrYes;
}
// Whatever is neither yes nor no becomes Abbrechen, so closing the box never answers the question.
TVorgangExportDialogs::TAntwort TQtVorgangExportDialogs::ConfirmYesNoAbort(const std::string& text) {
  const int r = MessageDlg(Q(text), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbAbort, parent_);
  return r == mrYes ? TAntwort::Ja : r == mrNo ? TAntwort::Nein : TAntwort::Abbrechen;
}

// Gives no value without a database, after a cancel, and also when OK is pressed with nothing
// selected, as with an empty list. The dialog lives on the stack and is the Qt parent of its
// layout, list and buttons, so they go with it.
std::optional<TUID> TQtVorgangExportDialogs::ProjektAuswahl() {
  if (!database_) return std::nullopt;
  QDialog dlg(parent_);
  dlg.setObjectName("FormProjektauswahl");
  dlg.setWindowTitle(Q(_("Projektauswahl")));
  auto* layout = new QVBoxLayout(&dlg);
  auto* list = new QListWidget(&dlg);
  list->setObjectName("ListProjekte");
  layout->addWidget(list);
  for (const auto& [id, text] : ProjektAuswahlListe(*database_)) {
    auto* item = new QListWidgetItem(Q(text), list);
    // The list shows only the text, so the key travels with the entry and is read back from there
    // after the choice.
    item->setData(Qt::UserRole, Q(id));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  buttons->button(QDialogButtonBox::Ok)->setText(Q(_("OK")));
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(_("Abbrechen")));
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  if (dlg.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  return TUID(list->currentItem()->data(Qt::UserRole).toString().toStdString());
}

// A cancelled dialog stays an empty string, which callers test for. A name without an ending gets
// one: "angebot" becomes "angebot.qvos", while "angebot.xml" is kept and so selects plain XML.
QString ExportDateiname(QWidget* parent, const QString& vorschlag) {
  QString name = QFileDialog::getSaveFileName(parent, Q(_("Vorgang exportieren")), vorschlag, Filter());
  if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".qvos";
  return name;
}

// Only .xml, in upper or lower case, means plain text. "a.XML" gives false; "a.qvos" and a bare
// "a" give true. Export and import both ask here, so they agree about a file as long as its ending
// is kept.
bool ExchangeDateiKomprimiert(const std::string& fileName) {
  return !QString::fromStdString(fileName).endsWith(".xml", Qt::CaseInsensitive);
}

void RegisterExchangeWindows() {
  // Has to come first, because the check further down asks whether the registered importers are
  // complete.
  RegisterVorgangTabellenImport();
  SalesExchangeSlots().VorgangExportieren = [](const TUID& vorgangID, const std::string& given) {
    if (!DMMain) return false;
    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : Form1Sales;
    // The key is trimmed because its padding would otherwise end up in the proposed name, in front
    // of the ending. A name given by the caller is used as it stands.
    const QString file = given.empty() ? ExportDateiname(parent, Q(Trim(vorgangID.str())) + ".qvos") : Q(given);
    if (file.isEmpty()) return false;
    TQtVorgangExportDialogs dialogs(parent, &DMMain->IBDatabase1);
    TDMVorgangExport ex(&dialogs);
    // Set only after the file dialog, so the user does not choose a name under a wait cursor; it
    // lasts until the handler returns.
    TWaitCursorGuard wait;
    return ex.ExportVorgang(DMMain->IBDatabase1, vorgangID, ExchangeDateiKomprimiert(file.toStdString()),
                            file.toStdString());
  };
  // a quote carries addresses, lines and plannings: without their importers
  // the import would refuse every real file, so it is not offered
  if (!VorgangTabellenImport().Vollstaendig()) {
    // Clears a handler from an earlier registration too. The wrapper for planning files copes with
    // the empty slot and returns an empty key for other files.
    SalesExchangeSlots().VorgangImportieren = nullptr;
    return;
  }
  // An empty key covers a missing data module, a cancelled dialog and a failed import. Errors are
  // shown here and not passed on, so the caller need not report them again.
  SalesExchangeSlots().VorgangImportieren = [](const std::string& given) -> TUID {
    if (!DMMain) return {};
    QWidget* parent = Form1Sales;
    std::string file = given;
    if (file.empty())
      file = QFileDialog::getOpenFileName(parent, Q(_("Vorgang importieren")), {}, Filter()).toStdString();
    if (file.empty()) return {};
    TQtVorgangExportDialogs dialogs(parent, &DMMain->IBDatabase1);
    TDMVorgangExport ex(&dialogs);
    try {
      // Placed inside the try block so that the cursor is restored before the catch block shows
      // its message.
      TWaitCursorGuard wait;
      return ex.ImportVorgangFromFile(DMMain->IBDatabase1, file, ExchangeDateiKomprimiert(file));
    } catch (const std::exception& e) {
      ShowException(e, parent);
      return {};
    }
  };
}

// The previous import handler is copied into the new one before the slot is overwritten. Looking
// it up in the slot at call time would make the handler call itself without end.
void RegisterPlanungsdateien() {
  // every file but an older planning file stays with the order exchange
  SalesExchangeSlots().VorgangImportieren = [austausch = SalesExchangeSlots().VorgangImportieren](
                                                const std::string& given) -> TUID {
    if (!DMMain) return {};
    QWidget* parent = QApplication::activeWindow();
    std::string file = given;
    if (file.empty())
      file = QFileDialog::getOpenFileName(parent, QString::fromStdString(_("Vorgang importieren")), {},
                                          QString::fromStdString(_("Vorgang (*.qvos);;XML (*.xml);;Planung (*.qvo)")))
                 .toStdString();
    if (file.empty()) return {};
    // The chosen name is passed on, so the exchange handler does not ask a second time. The
    // decision rests on IstPlanungsdatei, not on the filter picked in the dialog.
    if (!IstPlanungsdatei(file)) return austausch ? austausch(file) : TUID();
    TVorgangDialogsUI dialogs(*DMMain, parent);
    // Passed on as a function, so the wizard opens only if the planning import calls for a new
    // order. A cancelled wizard gives an empty key.
    auto neuerVorgang = [parent]() -> TUID {
      TFormVorgangAnlegenWizzard w(*DMMain, parent);
      w.Init({});
      if (w.exec() != QDialog::Accepted) return {};
      return w.GetVorgangID();
    };
    // the planning-only mode takes the account's new working document
    auto planungsVorgang = []() -> TUID {
      // Both the main window and its shell may be absent; the result is then an empty key.
      ISalesStartUp* shell = Form1Sales ? Form1Sales->DMMain() : nullptr;
      return shell ? shell->CreatePlanungsVorgang() : TUID();
    };
    return ImportPlanungsdatei(*DMMain, dialogs, file, neuerVorgang, planungsVorgang, SharedSlots().qvoPlanung);
  };
  SalesOrdersSlots().PlanungsdateiSchreiben = [](const std::string& vorgangID, const std::string& file) {
    if (!DMMain) return;
    TQtVorgangExportDialogs dialogs(QApplication::activeWindow(), &DMMain->IBDatabase1);
    TDMVorgangExport ex(&dialogs);
    TWaitCursorGuard wait;
    // This slot has no return value, so a false from the export is turned into an exception.
    // Otherwise the caller would take the file as written.
    if (!ex.ExportVorgang(DMMain->IBDatabase1, TUID(vorgangID), ExchangeDateiKomprimiert(file), file))
      throw std::runtime_error(_("Die Planung konnte nicht gespeichert werden."));
  };
  SalesOrdersSlots().PlanungsdateiLesen = [](const std::string& file) {
    // Looks the handler up at call time, so one registered later is used as well. An empty slot
    // gives an empty string, just like an import that brought no order.
    const auto& lesen = SalesExchangeSlots().VorgangImportieren;
    return lesen ? lesen(file).str() : std::string();
  };
}

}  // namespace kelmoria
