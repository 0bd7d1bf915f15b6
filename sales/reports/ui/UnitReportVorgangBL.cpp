/*
 * Prints the purchase orders that follow from one customer document, one for each default supplier
 * of its articles. The supplier query is the main data of the report, and the queries for lines
 * and totals take their supplier from its current row, so moving to the next supplier changes what
 * they return. The supplier's address follows through a RecordChanged handler. Execute has to set
 * the document ID and the transaction before it opens anything, because the queries read them at
 * that moment. The BüroPlus file is the exception to the run over all suppliers: it holds only the
 * current one.
 */
#include "UnitReportVorgangBL.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <filesystem>

#include "QtText.h"
#include "SalesOrdersSlots.h"
#include "UnitDMReportAdressen.h"
#include "Translation.h"
#include "UnitBestellSummen.h"
#include "UnitDMMain.h"
#include "UnitLineExport.h"
#include "templates/StandardReports.h"

namespace kelmoria {

namespace {

// The document's lines of one supplier: its default-supplier articles, and
// the lines without an article (titles, memos) but no subtotals.
const char* const kZeilenVon =
    " from T_VORGANGSZEILEN vz left join T_ART a on a.ID = vz.ART_ID left join T_TXT t on t.ID = vz.TXT_NR "
    "left join T_ART_KONDITIONEN k on k.ART_ID = a.ID and k.DEFAULTL = 'J' where vz.VORGANG_ID = ? ";
// Both conditions are appended to kZeilenVon and add a second parameter, so a query using one of
// them binds the document first and the supplier second.
const char* const kDesLieferanten = "and k.ADR_ID = ?";
// The brackets keep the "or" inside the document filter. An article without a default supplier
// matches neither side and appears on no order, while a title or memo line appears on each
// supplier's order.
const char* const kOderOhneArtikel = "and (k.ADR_ID = ? or (k.ID is null and a.ID is null and vz.TYP <> 2))";

// Net per rate of the supplier's articles, the tax of each rate on its own net.
std::string ProSatz() {
  // One row for each tax rate: 2 pieces at 10.00 and 1 at 5.00, all at 19, give the row 19 and
  // 25.00. Articles without a rate are counted under 0. Lines without an article play no part, as
  // kDesLieferanten asks for the supplier.
  return std::string("select coalesce(a.PROZ_MWST, 0) as MWST, sum(vz.MENGE * a.PREIS_EK) as NETTO") + kZeilenVon +
         kDesLieferanten + " group by 1";
}

}  // namespace

// Lines and totals share kZeilenVon, so the sums cover the same articles that are listed; change
// the joins there and not in a single query.
TFormReportVorgangBL::TFormReportVorgangBL(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppDBPipelineLieferanten("Lieferanten",
                              "select distinct k.ADR_ID from T_ART_KONDITIONEN k join T_ART a on a.ID = k.ART_ID "
                              "join T_VORGANGSZEILEN vz on vz.ID = a.VORGANGZEILE_ID "
                              "where vz.VORGANG_ID = ? and k.DEFAULTL = 'J' and k.ADR_ID is not null order by 1"),
      ppDBPipelineVorgangDetail("Vorgang_Detail",
                                "select " +
                                    CaptionColumns({{"v.ID", 48}, {"v.KUNDEN_ID", 50}, {"va.VORGANGSART", 53},
                                                    {"v.VORGANGSNUMMER", 54}, {"v.MATCHCODE", 55}, {"v.TITEL", 56},
                                                    {"v.DATUM", 63}}) +
                                    " from T_VORGANG v join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART where v.ID = ?"),
      ppDBPipelineZeilen(
          "Zeilen",
          "select " +
              CaptionColumns({{"vz.P_POS", 205}, {"vz.TYP", 206}, {"coalesce(k.ARTIKELNUMMER, a.ARTIKELNUMMER_H)", 208},
                              {"a.KURZTEXT", 209}, {"vz.MENGE", 236}, {"vz.MENGENEINHEIT", 213}, {"a.PREIS_EK", 231},
                              {"a.PROZ_MWST", 237}, {"a.PROZ_EK", 243}, {"vz.MENGE * a.PREIS_EK", 204}}) +
              // what the BüroPlus file reads: the order at purchase prices
              ", " +
              CaptionColumns({{"vz.MENGE", 212}, {"a.ARTIKELNUMMER_E", 207}, {"a.PREIS_LISTE", 215},
                              {"vz.RABATT", 220}, {"vz.MENGE * a.PREIS_EK", 218},
                              {"coalesce(t.TEXT, a.TEXT_STAMM)", 210}, {"a.TEXT_VARI", 226}, {"a.TEXT_USER", 211},
                              {"a.COMQVO_HERST_ID", 224}}) +
              kZeilenVon + kOderOhneArtikel + " order by vz.P_POS_ORDER"),
      ppDBPipelineGesamtwert("Gesamtwert", GesamtwertSQL(ProSatz())),
      ppDBPipelineGesamtwerte("Gesamtwerte", GesamtwerteSQL(ProSatz())) {
  setWindowTitle(QString::fromStdString(_("Bestellung an Lieferant")));
  FLieferant = std::make_unique<TDMReportAdressen>();
  FKunde = std::make_unique<TDMReportAdressen>();
  // The lambda holds this and not the ID, so it binds whatever FVorgangID contains when the query
  // opens.
  auto vorgang = [this](db::TStatement& s) { s.Param(0).SetString(FVorgangID); };
  ppDBPipelineLieferanten.Bind = vorgang;
  ppDBPipelineVorgangDetail.Bind = vorgang;
  // the lines and totals of the supplier being printed
  auto lieferant = [this](db::TStatement& s) {
    s.Param(0).SetString(FVorgangID);
    // Read from the supplier row that is current at opening, so Lieferanten must be open before
    // these three queries.
    s.Param(1).SetString(PipelineText(ppDBPipelineLieferanten.Value("ADR_ID")));
  };
  for (auto* p : {&ppDBPipelineZeilen, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte}) p->Bind = lieferant;

  // the BüroPlus format: its own page on the file device
  auto* formatBP = new QRadioButton(T("Büro Plus (*.txt)"), RadioGroupFormateBox);
  RadioGroupFormate->addButton(formatBP, kFormatBP);
  RadioGroupFormateBox->layout()->addWidget(formatBP);
  // Without a file page the BüroPlus controls are not created, which is why RadioGroupFormateClick
  // tests the pointers before use.
  if (QWidget* filePage = JvPageControl1->widget(3)) CreateBPAusgabe(this, filePage);
  ppDBPipelineLieferanten.RecordChanged.push_back([this] {
    FLieferant->LoadAdresse(FTransaction, PipelineText(ppDBPipelineLieferanten.Value("ADR_ID")), raLieferant);
  });
}

// The handler reaches into members of this window; removing it first keeps a late record change
// from using them while they are being destroyed.
TFormReportVorgangBL::~TFormReportVorgangBL() { ppDBPipelineLieferanten.RecordChanged.clear(); }

// With a null transaction the window works on the one it already has. A transaction passed in must
// outlive the window's use of it.
void TFormReportVorgangBL::Execute(const std::string& vorgangID, db::TTransaction* transaction) {
  FVorgangID = vorgangID;
  if (transaction) FTransaction = transaction;
  for (auto* p : {&ppDBPipelineLieferanten, &ppDBPipelineVorgangDetail, &ppDBPipelineZeilen, &ppDBPipelineGesamtwert,
                  &ppDBPipelineGesamtwerte})
    p->SetTransaction(FTransaction);
  TDMMain::StartTransaction(FTransaction);
  // the document's suppliers and head once per output; the lines and totals
  // follow the supplier being printed and run for each
  ppDBPipelineLieferanten.ReopenOnFirst = false;
  ppDBPipelineVorgangDetail.ReopenOnFirst = false;
  ppDBPipelineLieferanten.Open();
  ppDBPipelineVorgangDetail.Open();
  // Loaded without an ID here; the RecordChanged handler brings in the real address as the
  // supplier changes.
  FLieferant->LoadAdresse(FTransaction, {}, raLieferant);
  // The field is read by its caption "Kunden ID", not by the column name, so a changed caption has
  // to be changed here too.
  FKunde->LoadAdresse(FTransaction, PipelineText(ppDBPipelineVorgangDetail.Value("Kunden ID")), raKunde);
  // The suppliers are the main data, which makes each of them an order of its own in the report.
  TCustomReportForm::Execute(&ppDBPipelineLieferanten, reports::BestellungAnLieferantOwnerNumber, transaction, 0);
  FReport->Pipelines = ReportPipelines();
}

// Lieferanten is not added here, as Execute hands it to the base as main data.
std::vector<report::TReportPipeline*> TFormReportVorgangBL::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FLieferant->Pipelines()) all.push_back(p);
  for (auto* p : FKunde->Pipelines()) all.push_back(p);
  for (auto* p : {&ppDBPipelineVorgangDetail, &ppDBPipelineZeilen, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte})
    all.push_back(p);
  return all;
}

// Without a BüroPlus path the name in Edit1 is used, and after that a default file:
// "/out/Order.pdf" in Edit1 gives "/out/Order.txt". Other formats and devices are left to the
// base.
void TFormReportVorgangBL::RadioGroupFormateClick(int index) {
  const bool datei = RadioGroupGeraete->checkedId() == 3;
  if (TabSheetBP) TabSheetBP->setVisible(datei && index == kFormatBP);
  if (!datei || index != kFormatBP || !EditBPFile) {
    TCustomReportForm::RadioGroupFormateClick(index);
    return;
  }
  std::string name = EditBPFile->text().toStdString();
  if (name.empty()) name = Edit1->text().toStdString();
  if (name.empty() || std::filesystem::path(name).filename().empty()) {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    name = ((docs.isEmpty() ? QDir::homePath() : docs) + "/Ausgabe.rtf").toStdString();
  }
  EditBPFile->setText(Q(std::filesystem::path(name).replace_extension(".txt").string()));
  FReport->TextFileName = EditBPFile->text().toStdString();
}

void TFormReportVorgangBL::LoadUserSettings() {
  TCustomReportForm::LoadUserSettings();
  LoadBPAusgabe(*this);
  // Runs after LoadBPAusgabe, since it works on the path loaded there and sets the page's
  // visibility for the stored format.
  RadioGroupFormateClick(RadioGroupFormate->checkedId());
}

void TFormReportVorgangBL::SaveUserSettings() {
  TCustomReportForm::SaveUserSettings();
  SaveBPAusgabe(*this);
}

void TFormReportVorgangBL::BitBtn1Click() {
  if (RadioGroupGeraete->checkedId() == 3 && RadioGroupFormate->checkedId() == kFormatBP) {
    // the lines of the supplier shown now, as BüroPlus reads them
    LastError.clear();
    try {
      // Opened again so that it binds the supplier shown now and not the one of an earlier output.
      ppDBPipelineZeilen.Open();
      TBPExport bp;
      bp.FileName = EditBPFile->text().toStdString();
      bp.Zeilen = &ppDBPipelineZeilen;
      bp.Vorgang = &ppDBPipelineVorgangDetail;
      bp.Vorgangsname = EditBPVorgangsname->text().toStdString();
      bp.BPArtikelnummer = EditBPArtikel->text().toStdString();
      bp.HerstArtNrInText = CheckBoxBPArtInText->isChecked();
      bp.MitHerstellerkuerzel = CheckBoxBPKuerzel->isChecked();
      bp.Execute();
    } catch (const std::exception& e) {
      ShowError(e);
      // Leaves the window open with settings unsaved, so the user can correct the path and try
      // again.
      return;
    }
    SaveUserSettings();
    accept();
    return;
  }
  // one purchase order per supplier, whatever the report's list flag says
  ppDBPipelineLieferanten.AllRecords = true;
  FReport->DocumentName = "Kelmoria Bestellung " + PipelineText(ppDBPipelineVorgangDetail.Value("Titel"));
  TCustomReportForm::BitBtn1Click();
}

// The outcome of the window is not passed on, and nothing is posted here after printing. A null
// editor is allowed and leaves the transaction to the window.
void DruckeBestellungen(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction* editor) {
  TFormReportVorgangBL form(dm, parent);
  form.Execute(vorgangID, editor);
  form.exec();
}

}  // namespace kelmoria
