/*
 * Prints a purchase order with its lines grouped by sales document, totals per VAT rate, and the
 * supplier's and customers' addresses. The overload for TDMBL copies the chosen order into the
 * one-row pipeline haupt_ and passes it to the general Execute, which sets the transactions and
 * hooks the record change. BestellungGewechselt then loads the header first and the rest after it.
 * Each document group loads its customer and supplies the second key of the line query. The
 * dialog's options take effect late: sorting when the pipelines are listed, pictures and merging
 * when the lines are filled.
 */
#include "UnitReportBL.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "SalesMasterdataSlots.h"
#include "Translation.h"
#include "UnitDMReportAdressen.h"
#include "UnitBestellSummen.h"
#include "Unit1Sales.h"
#include "UnitDMBL.h"
#include "UnitDMMain.h"

namespace kelmoria {

namespace {

// The lines of a purchase order with their VAT rate (the document line's article).
const char* const kLinien =
    " from T_BL_ZEILEN bz left join T_VORGANGSZEILEN vz on vz.ID = bz.VORGANGZEILE_ID "
    "left join T_ART a on a.ID = vz.ART_ID where bz.BL_ID = ?";

// Net per rate, its VAT rounded to the cent: one row per rate, so lines at
// 7 % and 19 % each get their own tax.
std::string ProSatz() {
  // Grouping by 1 means by the first column, the rate. Lines of 2 x 10.00 and 1 x 5.00 at 19 %
  // become one row with 25.00 net; a line without an article or rate counts under 0 %.
  return std::string("select coalesce(a.PROZ_MWST, 0) as MWST, sum(bz.MENGE * bz.PREIS_EK) as NETTO") + kLinien +
         " group by 1";
}

}  // namespace

// IBDataSetZeilen starts with empty SQL because its sort order depends on the user's choice;
// ReportPipelines sets it. The document query uses distinct, so an order with five lines from two
// documents gives two groups.
TFormReportBL::TFormReportBL(TDMMain& dm, QWidget* parent, TReportStoreUI* ui)
    : TCustomReportForm(dm, parent, ui),
      ppDBPipelineBLDetail("Bestellung_Detail",
                           "select " +
                               CaptionColumns({{"b.ID", 190}, {"b.BESTELLNUMMER", 191}, {"b.DATUM", 192},
                                               {"b.ADR_ID", 193}, {"vt.TEXT", 194}, {"nt.TEXT", 195},
                                               {"b.BESTELLER", 196}}) +
                               " from T_BL b left join T_TXT vt on vt.ID = b.VORTEXT left join T_TXT nt on nt.ID = "
                               "b.NACHTEXT where b.ID = ?"),
      ppDBPipelineGesamtwert("Gesamtwert", GesamtwertSQL(ProSatz())),
      ppDBPipelineGesamtwerte("Gesamtwerte", GesamtwerteSQL(ProSatz())),
      ppDBPipelineVorgangDetail(
          "Vorgang_Gruppe",
          "select distinct " +
              CaptionColumns({{"v.ID", 48}, {"v.KUNDEN_ID", 50}, {"v.VERTRETER_ID", 51}, {"v.BEARBEITER_ID", 52},
                              {"va.VORGANGSART", 53}, {"v.VORGANGSNUMMER", 54}, {"v.MATCHCODE", 55}, {"v.TITEL", 56},
                              {"v.DATUM", 63}}) +
              " from T_BL_ZEILEN bz join T_VORGANGSZEILEN vz on vz.ID = bz.VORGANGZEILE_ID join T_VORGANG v on v.ID = "
              "vz.VORGANG_ID join T_VORGANG_ARTEN va on va.ID = v.VORGANGSART where bz.BL_ID = ? order by 1"),
      IBDataSetZeilen("IBDataSetZeilen", ""),
      ppDBPipeline2("Zeilen") {
  setWindowTitle(QString::fromStdString(_("Drucken")));
  FLieferant = std::make_unique<TDMReportAdressen>();
  FKunde = std::make_unique<TDMReportAdressen>();

  auto* box = new QGroupBox(QString::fromStdString(_("Sortierung")), this);
  box->setObjectName(QStringLiteral("RadioGroupSort"));
  auto* l = new QVBoxLayout(box);
  RadioGroupSort = new QButtonGroup(this);
  int id = 0;
  // The ids follow the order of these captions, 0 and 1, and ReportPipelines tests for 1. Swapping
  // the captions would swap the sort orders behind them.
  for (const char* t : {"aus Vorgang (bei Kommissionsbestellung)", "aus Bestellwesen (bei Sammelbestellung)"}) {
    auto* b = new QRadioButton(QString::fromStdString(_(t)), box);
    RadioGroupSort->addButton(b, id++);
    l->addWidget(b);
  }
  RadioGroupSort->button(0)->setChecked(true);

  auto* optionen = new QGroupBox(QString::fromStdString(_("Optionen")), this);
  optionen->setObjectName(QStringLiteral("GroupBoxOptionen"));
  auto* ol = new QVBoxLayout(optionen);
  CheckBox4 = new QCheckBox(QString::fromStdString(_("Artikelbilder ausgeben")), optionen);
  CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
  CheckBox4->setChecked(true);
  ol->addWidget(CheckBox4);
  auto* merge = new QGroupBox(QString::fromStdString(_("Zusammenfassen gleicher Artikel")), optionen);
  merge->setObjectName(QStringLiteral("RadioGroup1"));
  auto* ml = new QVBoxLayout(merge);
  RadioGroup1 = new QButtonGroup(this);
  id = 0;
  // The id is both tested when the lines are filled and saved as the "Merge" setting, so a changed
  // order here would also change the meaning of stored settings.
  for (const char* t : {"nicht zusammenfassen", "über Vorgang zusammenfassen"}) {
    auto* b = new QRadioButton(QString::fromStdString(_(t)), merge);
    RadioGroup1->addButton(b, id++);
    ml->addWidget(b);
  }
  RadioGroup1->button(0)->setChecked(true);
  auto* hint = new QLabel(QString::fromStdString(_("Artikel werden nur zusammengefasst, wenn sie die gleiche "
                                                   "Artikelnummer, den gleichen VK-Preis und den gleichen EK-Preis "
                                                   "besitzen!")),
                          merge);
  hint->setObjectName(QStringLiteral("StaticText1"));
  hint->setWordWrap(true);
  ml->addWidget(hint);
  ol->addWidget(merge);
  ol->addWidget(box);
  // Inserted before the last item of the base form's layout: with four items the options go to
  // index 3. In an empty layout the index is -1, which Qt treats as appending.
  if (auto* main = qobject_cast<QVBoxLayout*>(layout())) main->insertWidget(main->count() - 1, optionen);

  // The order's key comes from haupt_, read at each binding. With no pipeline or no current row it
  // is an empty string.
  auto blKey = [this] { return haupt_ && !haupt_->Eof() ? PipelineText(haupt_->Value("ID")) : std::string(); };
  auto bind = [blKey](db::TStatement& s) {
    const std::string k = blKey();
    for (std::size_t i = 0; i < s.ParamCount(); ++i) s.Param(i).SetString(k);
  };
  for (auto* p : {&ppDBPipelineBLDetail, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte, &ppDBPipelineVorgangDetail})
    p->Bind = bind;
  // The two parameters differ here, so the shared bind does not fit. Their order follows the SQL:
  // first the purchase order from kLinien, then the document condition that ReportPipelines
  // appends.
  IBDataSetZeilen.Bind = [this, blKey](db::TStatement& s) {
    s.Param(0).SetString(blKey());
    s.Param(1).SetString(PipelineText(ppDBPipelineVorgangDetail.Value("Vorgang ID")));
  };
  // title and memo lines always; pictures and merging as chosen
  ppDBPipeline2.Source = &IBDataSetZeilen;
  // The options are read at each fill, not when the form is built, so a choice changed in the open
  // dialog counts from the next fill on. Any id other than 1, also -1 for no selection, means no
  // merging.
  ppDBPipeline2.Fill = [this] {
    FOption.FArtikelbilder = CheckBox4->isChecked();
    FOption.FZusammenfassen = RadioGroup1->checkedId() == 1 ? 1 : 0;
    FOption.FTitelzeilen = true;
    FOption.FMemos = true;
    FOption.FillLines(IBDataSetZeilen, ppDBPipeline2);  // runs the source lines again
  };
  // each document group with its customer
  ppDBPipelineVorgangDetail.RecordChanged.push_back([this] {
    FKunde->LoadAdresse(FTransaction, PipelineText(ppDBPipelineVorgangDetail.Value("Kunden ID")), raKunde);
  });
}

TFormReportBL::~TFormReportBL() {
  // The callback captures this form and must not outlive it. The body of the destructor runs
  // before the members are destroyed, so a hooked haupt_ still exists here.
  if (hooked_) hooked_->RecordChanged.clear();
}

void TFormReportBL::BestellungGewechselt() {
  ppDBPipelineBLDetail.Open();
  // The supplier's ID is read from the order header, so the header has to be opened first.
  FLieferant->LoadAdresse(FTransaction, PipelineText(ppDBPipelineBLDetail.Value("Lieferant ID")), raLieferant);
  ppDBPipelineGesamtwert.Open();
  ppDBPipelineGesamtwerte.Open();
  // Document groups bring their customer and lines with them: their record change loads FKunde,
  // and the line query reads the current "Vorgang ID".
  ppDBPipelineVorgangDetail.Open();
}

void TFormReportBL::Execute(report::TReportPipeline* mainData, int formularID, db::TTransaction* transaction,
                            int vorgangsart) {
  TCustomReportForm::Execute(mainData, formularID, transaction, vorgangsart);
  for (auto* p : {&ppDBPipelineBLDetail, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte, &ppDBPipelineVorgangDetail,
                  &IBDataSetZeilen})
    p->SetTransaction(FTransaction);
  // run again when the order changes, not on each pass of the report
  for (auto* p : {&ppDBPipelineBLDetail, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte, &ppDBPipelineVorgangDetail})
    p->ReopenOnFirst = false;
  // the pipelines carry their names before any record is printed
  FLieferant->LoadAdresse(FTransaction, {}, raLieferant);
  FKunde->LoadAdresse(FTransaction, {}, raKunde);
  if (mainData) {
    mainData->RecordChanged.push_back([this] { BestellungGewechselt(); });
    hooked_ = mainData;
    // A record that is already current when the callback is added would be missed, so it is
    // handled directly. Empty main data loads no order.
    if (!mainData->Eof()) BestellungGewechselt();
  }
  FReport->Pipelines = ReportPipelines();
}

void TFormReportBL::Execute(TDMBL& bl, int formularID) {
  haupt_ = std::make_unique<report::TMemoryPipeline>(
      "HAUPTDATEN", std::vector<std::string>{"ID", "ADR_ID", "BESTELLNUMMER", "DATUM", "BESTELLER", "ADRESSNUMMER",
                                             "MATCHCODE"});
  // the purchase order chosen in the list
  if (bl.Current() >= 0 && std::size_t(bl.Current()) < bl.DSBL.size()) {
    const auto& b = bl.DSBL[std::size_t(bl.Current())];
    // Values are matched to the field names above by position, so both lists have to change
    // together.
    haupt_->AddRow({b.ID, b.ADR_ID, b.BESTELLNUMMER, b.DATUM, b.BESTELLER, b.ADRESSNUMMER, b.MATCHCODE});
  }
  // Moves to the row before Execute tests Eof and the queries ask for their key.
  haupt_->First();
  Execute(haupt_.get(), formularID, nullptr, 0);
}

// Besides collecting the pipelines, this call rebuilds the line query from the sort choice of that
// moment, so it has to run before the lines are read. IBDataSetZeilen is not in the list itself:
// the report sees its lines through ppDBPipeline2, after pictures and merging have been applied.
std::vector<report::TReportPipeline*> TFormReportBL::ReportPipelines() {
  auto all = TCustomReportForm::ReportPipelines();
  for (auto* p : FLieferant->Pipelines()) all.push_back(p);
  for (auto* p : FKunde->Pipelines()) all.push_back(p);
  // the line order the user chose
  IBDataSetZeilen.SetSQL(
      "select " +
      CaptionColumns({{"bz.ID", 200}, {"bz.VORGANGZEILE_ID", 201}, {"bz.MENGE", 202}, {"bz.PREIS_EK", 203},
                      {"bz.MENGE * bz.PREIS_EK", 204}, {"vz.P_POS", 205}, {"vz.TYP", 206}, {"a.ARTIKELNUMMER_E", 207},
                      {"a.ARTIKELNUMMER_H", 208}, {"a.KURZTEXT", 209}, {"vz.MENGE", 212}, {"vz.MENGENEINHEIT", 213},
                      {"a.PREIS_LISTE1", 244}, {"a.PROZ_MWST", 247}, {"a.PROZ_EK", 243}, {"a.PREIS_VK", 216},
                      {"a.PREIS_LISTE", 215}, {"a.BILD", 221}, {"a.COMQVO_REINIT", 228},
                      {"a.SONDERANFERTIGUNG", 227}, {"vz.O_GEBAEUDE", 232}, {"vz.O_ETAGE", 233}, {"vz.O_RAUM", 234}}) +
      kLinien + " and vz.VORGANG_ID = ? order by " +
      (RadioGroupSort->checkedId() == 1 ? "bz.ID" : "vz.P_POS_ORDER, bz.ID"));
  for (auto* p : {&ppDBPipelineBLDetail, &ppDBPipelineGesamtwert, &ppDBPipelineGesamtwerte, &ppDBPipelineVorgangDetail})
    all.push_back(p);
  all.push_back(&ppDBPipeline2);
  return all;
}

void TFormReportBL::LoadUserSettings() {
  TCustomReportForm::LoadUserSettings();
  const int merge = ReadReportSettingInteger("Merge");
  // Only a stored 1 selects merging. Any other number, say 2, falls back to button 0, so button()
  // is never asked for an id that does not exist.
  RadioGroup1->button(merge == 1 ? 1 : 0)->setChecked(true);
  // a report never printed keeps its pictures
  if (HasReportSetting("Image_Out")) CheckBox4->setChecked(ReadReportSettingBool("Image_Out"));
}

void TFormReportBL::SaveUserSettings() {
  TCustomReportForm::SaveUserSettings();
  // The sort choice is not stored, so each new form starts with the first one.
  WriteReportSettingInteger("Merge", RadioGroup1->checkedId());
  WriteReportSettingBool("Image_Out", CheckBox4->isChecked());
}

void TFormReportBL::BitBtn1Click() {
  // The order number comes from haupt_ when it has a row, otherwise from the base form's main
  // pipeline, otherwise it stays empty. Number 4711 gives a name ending in "Bestellung 4711". The
  // name has to be set before the base handler runs.
  const std::string nummer = haupt_ && !haupt_->Eof() ? PipelineText(haupt_->Value("BESTELLNUMMER"))
                             : ppDBPipeline1 && !ppDBPipeline1->Eof() ? PipelineText(ppDBPipeline1->Value("BESTELLNUMMER"))
                                                                      : std::string();
  FReport->DocumentName = "Kelmoria sales Bestellung " + nummer;
  TCustomReportForm::BitBtn1Click();
}

void RegisterBLAusgabe() {
  SalesMasterdataSlots().BLAusgabe = [](TDMBL& bl, const std::string& reportFormID) {
    if (!DMMain) return;
    int formularID = 0;
    try {
      // std::stoi throws on empty or non-numeric text and on values too large for an int, and the
      // ID then stays 0. Leading digits are enough: "12a" gives 12.
      formularID = std::stoi(reportFormID);
    } catch (const std::exception&) {
    }
    // The form lives on the stack and exec() blocks until the dialog closes, so the reference to
    // bl is needed only during this call.
    TFormReportBL form(*DMMain, Form1Sales);
    form.Execute(bl, formularID);
    form.exec();
  };
}

}  // namespace kelmoria
