/*
 * Shows document lines in a modal grid and tells which one was picked. AddZeile fills an in-memory
 * data set, and showEvent lays a read-only model over it. The data set's current record follows
 * the grid's current row, and GetVZID and GetArtID read from that record. ShowFakturaZuweisen runs
 * these steps in order and turns the picked id back into an index of the caller's list.
 */
#include "UnitFakturaZuweisen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "MemTableModel.h"
#include "TextCodec.h"
#include "Translation.h"
#include "UnitOrdersDialogButtons.h"
#include "QtText.h"

namespace kelmoria {

using memtable::TFieldKind;

TFormFakturaZuweisen::TFormFakturaZuweisen(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T("Faktura zuweisen"));
  // The fields must stand before CreateDataSet is called. The text sizes are the lengths AddZeile
  // cuts to, so change both together. The two id fields are not among the grid's columns.
  JvMemoryData1.AddField({"JvMemoryDataVZ_ID", TFieldKind::String, 30, true});
  JvMemoryData1.AddField({"JvMemoryData1POS", TFieldKind::String, 100});
  JvMemoryData1.AddField({"JvMemoryData1HERST", TFieldKind::String, 2});
  JvMemoryData1.AddField({"JvMemoryData1ART", TFieldKind::String, 250});
  JvMemoryData1.AddField({"JvMemoryData1BESCHREIBUNG", TFieldKind::String, 500});
  JvMemoryData1.AddField({"JvMemoryData1ART_ID", TFieldKind::String, 30, true});
  JvMemoryData1.AddField({"JvMemoryData1LISTENPREIS", TFieldKind::Currency});
  JvMemoryData1.AddField({"JvMemoryData1VKPREIS", TFieldKind::Currency});
  auto* l = new QVBoxLayout(this);
  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wwDBGrid1->verticalHeader()->hide();
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(wwDBGrid1);
  AddOkAbbrechen(this, l, BtnOK, BtnAbbrechen);
  connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
  resize(800, 300);
}

TFormFakturaZuweisen::~TFormFakturaZuweisen() {
  // The model reads JvMemoryData1 and is a child of the dialog, so Qt deletes it only after the
  // members are gone. The grid therefore lets go of it before the data set closes.
  wwDBGrid1->setModel(nullptr);
  JvMemoryData1.Close();
}

void TFormFakturaZuweisen::showEvent(QShowEvent* e) {
  // Without any AddZeile the data set does not exist yet; the dialog then shows an empty grid.
  if (!JvMemoryData1.Active()) JvMemoryData1.CreateDataSet();
  // A dialog can be shown more than once; model and connection are made only the first time.
  if (!wwDBGrid1->model()) {
    auto* m = new memtable::TMemTableModel(
        JvMemoryData1,
        {"JvMemoryData1POS", "JvMemoryData1HERST", "JvMemoryData1ART", "JvMemoryData1BESCHREIBUNG",
         "JvMemoryData1LISTENPREIS", "JvMemoryData1VKPREIS"},
        this);
    m->SetReadOnly(true);
    const char* titles[] = {"Position", "Herst.", "Artikelnummer", "Beschreibung", "Listenpreis", "VK Preis"};
    for (int i = 0; i < 6; ++i) m->SetTitle(i, T(titles[i]));
    wwDBGrid1->setModel(m);
    connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
              // Grid row and record index are the same number. With no current row the record
              // stays where it was.
              if (cur.isValid()) JvMemoryData1.MoveTo(static_cast<std::size_t>(cur.row()));
            });
    wwDBGrid1->setColumnWidth(3, 300);
    // Set after the connection, on the data set's own record, so grid and data set start on the
    // same line.
    if (!JvMemoryData1.IsEmpty()) wwDBGrid1->setCurrentIndex(m->index(JvMemoryData1.RecNo(), 0));
  }
  QDialog::showEvent(e);
}

// The text lines are joined with one blank each, then breaks left inside a line are replaced:
// "A\r\nB" becomes "A B", since the LF after a CR is skipped. The result is cut to the field's
// 500.
std::string TFormFakturaZuweisen::EinzeiligerText(const std::string& richText) {
  std::string s;
  for (const auto& line : RichTextLines(richText)) {
    if (!s.empty()) s += ' ';
    s += line;
  }
  // lines that still carry breaks inside: CR LF (or either alone) is one blank
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out += ' ';
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return Utf8Left(out, 500);
}

void TFormFakturaZuweisen::AddZeile(const std::string& vzID, const std::string& artID, const std::string& position,
                                    const std::string& herst, const std::string& artikelnummer,
                                    const std::string& beschreibung, Currency listenpreis, Currency vkPreis) {
  if (!JvMemoryData1.Active()) JvMemoryData1.CreateDataSet();
  JvMemoryData1.Append();
  JvMemoryData1.SetValue("JvMemoryDataVZ_ID", vzID);
  JvMemoryData1.SetValue("JvMemoryData1POS", Utf8Left(position, 100));
  JvMemoryData1.SetValue("JvMemoryData1HERST", Utf8Left(herst, 2));
  JvMemoryData1.SetValue("JvMemoryData1ART", Utf8Left(artikelnummer, 250));
  JvMemoryData1.SetValue("JvMemoryData1BESCHREIBUNG", EinzeiligerText(beschreibung));
  JvMemoryData1.SetValue("JvMemoryData1ART_ID", artID);
  JvMemoryData1.SetValue("JvMemoryData1LISTENPREIS", listenpreis);
  JvMemoryData1.SetValue("JvMemoryData1VKPREIS", vkPreis);
  JvMemoryData1.Post();
  // Append left the new record current; going back makes the first line the preselected one.
  JvMemoryData1.First();
}

std::string TFormFakturaZuweisen::GetVZID() const {
  return JvMemoryData1.Active() && !JvMemoryData1.IsEmpty() ? JvMemoryData1.AsString("JvMemoryDataVZ_ID") : "";
}

std::string TFormFakturaZuweisen::GetArtID() const {
  return JvMemoryData1.Active() && !JvMemoryData1.IsEmpty() ? JvMemoryData1.AsString("JvMemoryData1ART_ID") : "";
}

std::optional<std::size_t> ShowFakturaZuweisen(QWidget* parent, const std::vector<TFakturaKandidat>& lines) {
  TFormFakturaZuweisen f(parent);
  for (const auto& z : lines)
    f.AddZeile(z.VZID, z.ArtID, z.Position, z.FOSKuerzel, z.ArtikelnummerH, z.Beschreibung, z.Listenpreis,
               z.VKPreis);
  // Cancelling gives no value, and so does OK on an empty list, where the id is empty and the loop
  // has nothing to compare.
  if (f.exec() != QDialog::Accepted) return std::nullopt;
  const std::string id = f.GetVZID();
  // If two lines carried the same id, the first would be returned.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].VZID == id) return i;
  return std::nullopt;
}

}  // namespace kelmoria
