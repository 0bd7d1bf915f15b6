/*
 * Searches for addresses similar to a given one, shows the hits in a dialog and can export them as
 * a SYLK file. AehnlicheAdressenPruefen runs the search and opens the dialog only if there are
 * hits; its answer decides whether the caller goes on. The same dialog also serves as a plain list
 * without question or buttons. Grid and export read the search's result table directly and share
 * one column list, so the search object must outlive the dialog.
 */
#include "UnitFormAdressDuplettenPruefung.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "MemTable.h"
#include "TextCodec.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "UnitDMAdressDuplettenPruefung.h"
#include "UnitDialogHelpers.h"
#include "UnitSalesImages.h"
#include "UnitStandardLook.h"
#include "QtText.h"

namespace kelmoria {

namespace {

// Field and untranslated title of the columns, for the grid and the export alike. A change here
// also needs the fixed 8 in columnCount and the widths in the form's constructor.
const std::vector<std::pair<std::string, std::string>>& Spalten() {
  static const std::vector<std::pair<std::string, std::string>> c = {
      {"ADRESSNUMMER", "Adressnummer"}, {"MATCHCODE", "Matchcode"}, {"NAME1", "Name1"}, {"NAME2", "Name2"},
      {"NAME3", "Name3"},               {"STRASSE", "Straße"},      {"PLZ", "PLZ"},     {"ORT", "Ort"}};
  return c;
}

class TErgebnisModel : public QAbstractTableModel {
 public:
  TErgebnisModel(const memtable::TMemTable& t, QObject* parent) : QAbstractTableModel(parent), t_(t) {}
  int rowCount(const QModelIndex& p = {}) const override {
    return p.isValid() ? 0 : static_cast<int>(t_.RecordCount());
  }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 8; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto row = t_.RowAt(static_cast<std::size_t>(index.row()));
    // GESPERRT is not a column of its own; it colours the whole row.
    if (role == Qt::ForegroundRole) return row.AsString("GESPERRT") == "J" ? QVariant(QColor(Qt::red)) : QVariant();
    if (role != Qt::DisplayRole) return {};
    return QString::fromStdString(row.AsString(Spalten()[static_cast<std::size_t>(index.column())].first));
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return T(Spalten()[static_cast<std::size_t>(section)].second.c_str());
  }

 private:
  const memtable::TMemTable& t_;
};

// SYLK text: cp1252, a semicolon doubled.
std::string SylkText(const std::string& utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const TUtf8Char c = DecodeUtf8(utf8, pos);
    // Advances by at least one byte, so the loop ends even where the decoder reports length 0.
    pos += c.length ? c.length : 1;
    // Invalid bytes, and characters without a place in cp1252, both come out as a question mark
    // instead of breaking off the export.
    const int b = CodePointToCp1252(c.valid ? c.value : U'?');
    const char ch = b < 0 ? '?' : static_cast<char>(b);
    // A semicolon separates fields in SYLK, so "A;B" is written as "A;;B".
    if (ch == ';') out += ';';
    out += ch;
  }
  return out;
}

}  // namespace

std::string WriteSylkFile(const memtable::TMemTable& table,
                          const std::vector<std::pair<std::string, std::string>>& columns) {
  // Builds the whole text in memory first, so that the file is created only once the content is
  // complete. Rows and columns count from 1 and row 1 holds the titles: record 0 goes to Y2, and
  // its third column to X3.
  std::string text = "ID;PKELMORIA\r\n";
  for (std::size_t c = 0; c < columns.size(); ++c)
    text += "C;Y1;X" + std::to_string(c + 1) + ";K\"" + SylkText(Translate(columns[c].second)) + "\"\r\n";
  for (std::size_t r = 0; r < table.RecordCount(); ++r) {
    const auto row = table.RowAt(r);
    for (std::size_t c = 0; c < columns.size(); ++c)
      text += "C;Y" + std::to_string(r + 2) + ";X" + std::to_string(c + 1) + ";K\"" +
              SylkText(row.AsString(columns[c].first)) + "\"\r\n";
  }
  text += "E\r\n";
  // a fresh file of our own: nobody can have placed a link under this name
  std::string path = TqvoConfig::GetTempDir() + "aehnliche_adressen_XXXXXX.slk";
  // The 4 is the length of ".slk", which must stay behind the six X. mkstemps writes the chosen
  // name into path itself, so path names the real file from here on.
  const int fd = ::mkstemps(path.data(), 4);
  // Expects %s in the text; a translation has to keep it, because replace throws std::out_of_range
  // when find comes back empty-handed.
  auto fehler = [&path](const char* text) {
    std::string m = Translate(text);
    m.replace(m.find("%s"), 2, path);
    return std::runtime_error(m);
  };
  if (fd < 0) throw fehler("Die Exportdatei %s kann nicht angelegt werden.");
  std::size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done. If nothing is written,
  // the partial file is removed before the exception leaves.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      throw fehler("Die Exportdatei %s kann nicht geschrieben werden.");
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return path;
}

TFormAdressDuplettenPruefung::TFormAdressDuplettenPruefung(TDMAdressDuplettenPruefung& suche, bool mitFrage,
                                                           QWidget* parent)
    : QDialog(parent), suche_(suche) {
  setObjectName(QStringLiteral("FormAdressDuplettenPruefung"));
  setWindowTitle(T("ähnliche Adressen gefunden"));
  resize(900, 420);
  auto* layout = new QVBoxLayout(this);
  PanelFrage = new QFrame(this);
  PanelFrage->setObjectName(QStringLiteral("PanelFrage"));
  auto* frageLayout = new QVBoxLayout(PanelFrage);
  LabelFrage = new QLabel(T("Es wurden ähnliche Adressen gefunden. Nachfolgend eine Liste der Adressen die ähnlich zu "
                            "der neu angelegten sind. Möchten Sie die aktuelle Adresse dennoch speichern?"),
                          PanelFrage);
  LabelFrage->setWordWrap(true);
  frageLayout->addWidget(LabelFrage);
  layout->addWidget(PanelFrage);

  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("wwDBGrid1"));
  // The model keeps a reference to the result table, not a copy.
  Grid->setModel(new TErgebnisModel(suche.Ergebnis, this));
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(Grid, 1);

  PanelButtons = new QFrame(this);
  auto* buttons = new QHBoxLayout(PanelButtons);
  buttons->addStretch();
  BitBtnOK = new QPushButton(SalesGlyph("OKBITMAP"), T("OK"), PanelButtons);
  BitBtnAbbrechen = new QPushButton(SalesGlyph("CANCELBITMAP"), T("Abbrechen"), PanelButtons);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnAbbrechen);
  layout->addWidget(PanelButtons);
  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  // Without the question the buttons go too, and the dialog is closed by its window controls or
  // Escape.
  PanelFrage->setVisible(mitFrage);
  PanelButtons->setVisible(mitFrage);

  PopupMenu = new QMenu(this);
  QAction* exportAction = PopupMenu->addAction(T("Export"));
  // Export throws when the file cannot be written; the exception is shown here, as it must not
  // pass through Qt's event handling.
  connect(exportAction, &QAction::triggered, this, [this] {
    try {
      Export();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu->popup(Grid->viewport()->mapToGlobal(pos)); });

  // The general look comes first, so that the header and row sizes set below have the last word.
  ApplyStandardLook(this);
  SetGridStyle(Grid, false);
  // one title line and the columns' own widths
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  Grid->horizontalHeader()->setMinimumHeight(Grid->fontMetrics().height() + 6);
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
  // In average characters, in the order of Spalten. At 7 pixels per character the postcode column
  // gets 5 * 7 + 10 = 45 pixels.
  const int widths[] = {15, 20, 30, 20, 20, 30, 5, 30};
  const int cw = Grid->fontMetrics().averageCharWidth();
  for (int c = 0; c < 8; ++c) Grid->setColumnWidth(c, widths[c] * cw + 10);
}

std::string TFormAdressDuplettenPruefung::Export() {
  const std::string path = WriteSylkFile(suche_.Ergebnis, Spalten());
  // Opening the file is optional: without a ShellOpen hook it is still written and its path
  // returned.
  if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(path);
  return path;
}

int ZeigeAehnlicheAdressen(TDMAdressDuplettenPruefung& suche, QWidget* parent) {
  TFormAdressDuplettenPruefung f(suche, true, parent);
  // Escape and closing the window count as Abbrechen, since both reject the dialog.
  return f.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

int ZeigeAehnlicheAdressenListe(TDMAdressDuplettenPruefung& suche, QWidget* parent) {
  TFormAdressDuplettenPruefung f(suche, false, parent);
  f.exec();
  // The list asks nothing, so the result is mrCancel however it was closed.
  return mrCancel;
}

bool AehnlicheAdressenPruefen(TDMMain& dm, const std::string& id, const std::string& name1, const std::string& name2,
                              const std::string& name3, const std::string& strasse, const std::string& plz,
                              QWidget* parent) {
  TDMAdressDuplettenPruefung suche(dm);
  int n = 0;
  {
    // The block ends the wait cursor before the dialog opens, so the user does not answer under an
    // hourglass.
    TWaitCursorGuard wait;
    n = suche.SucheAehnliche(id, name1, name2, name3, strasse, plz);
  }
  // True without a dialog when nothing similar was found; with hits it takes the user's OK.
  return n == 0 || ZeigeAehnlicheAdressen(suche, parent) == mrOk;
}

}  // namespace kelmoria
