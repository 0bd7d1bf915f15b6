// The document editor on a real tenant, through its widgets: a quote made
// from the creation dialog to its reopening, the enabling matrix of the
// line page, moving and deleting at the edges, the read-only decision, two
// workstations on one document, the close question and bad input.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QKeyEvent>
#include <QToolButton>

#include "ActionTableChecks.h"
#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "UiTestSupport.h"
#include "UnitAdressSuche.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFormVorgangKopfEdit.h"
#include "UnitFrameRichEdit.h"
#include "UnitFrameVorgangszeilen.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextEdit>
#include <QDateEdit>
#include "UnitVorgangEdit.h"
#include "UnitVorgangAnlegenWizzard.h"
#include "UnitVorgangWindows.h"
#include "UnitChoiceModel.h"
#include "UnitAdressauswahl.h"
#include "ArtikelZeilenSupport.h"
#include "GermanTextsCheck.h"
#include "Translation.h"
#include "UnitMessages.h"
#include "UnitSalesFormat.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Exercises the document editor and its line page through their widgets on a real database. Editor
// opens a form whose questions are answered from answers_ and logged in asked_ and warnungen_,
// while dialogs_ supplies the chosen article and collects error messages; a test fills these
// before it triggers an action. LinePageTest uses the same fixture but holds the line page alone,
// with an undo history of its own. Pending work is checked through the model and VZ(), stored work
// through Q. Rights and display modes sit in the shared qvoConfig, which SetUp and TearDown put
// into a known state.
class VorgangEditTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    qvoConfig->AktRechte.ADR_LESEN = true;
    // Set outright rather than taken over from earlier tests:
    // PriceDisplayLeavesTheHiddenRevenueHidden starts from shown prices and hidden revenue.
    qvoConfig->SetShowPreise(true);
    qvoConfig->SetShowErloes(false);
  }
  void TearDown() override {
    qvoConfig->AktRechte.ADR_LESEN = false;
    // Tests switch this on halfway through, and a failing ASSERT leaves a test at once, so the
    // mode is reset here as well.
    qvoConfig->ForceSalesLight = false;
    OrdersDbTest::TearDown();
  }
  // An editor on the document, loaded; questions answered from the queue.
  std::unique_ptr<TFormVorgangEdit> Editor(const std::string& id, TDMMain* dm = nullptr) {
    auto f = std::make_unique<TFormVorgangEdit>(dm ? *dm : *dm_, nullptr, &dialogs_);
    // Each question takes the front answer from the queue; with an empty queue it gets mrOk, which
    // serves the read-only warnings. The lambda holds this, so an editor must not outlive its
    // fixture.
    f->Ask = [this](const QString& text, unsigned buttons) {
      asked_.push_back(text.toStdString());
      warnungen_.push_back((buttons & TFormVorgangEdit::kWarnung) != 0);
      if (answers_.empty()) return int(mrOk);
      const int a = answers_.front();
      answers_.erase(answers_.begin());
      return a;
    };
    f->OpenVorgang(id);
    f->show();
    QApplication::processEvents();
    // The events of show() run first, then the window state is reset and the size set, since a
    // maximised window would not simply take the size. Cell editors and screenshots then start
    // from the same 1280 x 800.
    f->setWindowState(Qt::WindowNoState);
    f->resize(1280, 800);
    QApplication::processEvents();
    return f;
  }
  static TFrameVorgangszeilen& Lines(TFormVorgangEdit& f) { return *f.FrameVorgangszeilen1; }
  // Types values into a cell of a line through its editor, as a user does.
  static void Type(TFrameVorgangszeilen& f, int row, int column, const std::map<std::string, QString>& values) {
    // Opens the cell's editor, fills its inputs and hands it back to the view. The inputs are
    // found by object name, which is the field's name, so one call can fill several fields of a
    // cell.
    const QModelIndex i = f.Model->index(row, column);
    f.wwDBGrid1->setCurrentIndex(i);
    f.wwDBGrid1->edit(i);
    QApplication::processEvents();
    QWidget* editor = nullptr;
    for (const auto& [field, text] : values) {
      auto* e = f.wwDBGrid1->viewport()->findChild<QLineEdit*>(QString::fromStdString(field));
      // A failed ASSERT leaves this helper, not the calling test.
      ASSERT_TRUE(e) << field;
      e->setText(text);
      // The inputs of one cell share a parent, and that parent is the editor widget the delegate's
      // signals must name. An empty map would leave it null.
      editor = e->parentWidget();
    }
    // The view answers commitData by writing the editor's values to the model and closeEditor by
    // closing it, as when a user leaves the cell. The commit has to come first, while the editor
    // is still open.
    emit f.Delegate->commitData(editor);
    emit f.Delegate->closeEditor(editor);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // The ids in line order, each followed by a blank, so an expected text must end in a blank too.
  static std::string Order(TFrameVorgangszeilen& f) {
    std::string s;
    for (const auto& z : f.VZ().Zeilen()) s += z.ID.str() + " ";
    return s;
  }
  // Net, gross and tax as the database works them out, in one text such as
  // "100.0000/119.0000/19.0000". Q reads committed data, so unsaved changes do not show.
  std::string Totals(const std::string& vorgangID) {
    return Q("select GESAMTPREIS_NETTO || '/' || GESAMTPREIS_BRUTTO || '/' || GESAMTPREIS_STEUER from "
             "P_SELECT_GESAMTWERTE('" + vorgangID + "')");
  }
  std::string LineValues(const std::string& vorgangID) {
    // A transaction of its own, so the lines come back as stored and not as an open editor holds
    // them.
    db::TTransaction t(&dm_->IBDatabase1, masterdata::ReadCommittedNowait());
    t.Start();
    db::TStatement st(&t, "select * from P_SELECT_VORGANGSZEILEN(:V)");
    st.Param("V").SetString(vorgangID);
    std::string out;
    for (bool row = st.Open(); row; row = st.Fetch()) {
      for (const char* n : {"POSITION", "ARTIKELNUMMER_H", "MENGE", "RABATT", "VKPREIS", "GESAMTPREIS"})
        out += (st.Field(n).IsNull() ? "-" : st.Field(n).AsString()) + ";";
      out += "\n";
    }
    st.Close();
    t.Commit();
    return out;
  }
  TRecordingDialogs dialogs_;
  std::vector<std::string> asked_;
  std::vector<bool> warnungen_;  // per question: shown as a warning
  std::vector<int> answers_;
};

// "weiter" with its refusals raised instead of shown.
struct TAnlegen : TFormVorgangAnlegenWizzard {
  using TFormVorgangAnlegenWizzard::TFormVorgangAnlegenWizzard;
  void Next() { BitBtn2Click(); }
  void Art(int art) {
    auto* c = FrameVorgangKopfEinzel1->wwDBComboBox1;
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the wizard would not
    // notice the new kind without the emit below.
    c->setCurrentIndex(FrameVorgangKopfEinzel1->Arten->FindValue(QString::number(art)));
    emit c->activated(c->currentIndex());
  }
};

TEST_F(VorgangEditTest, AQuoteFromTheCreationWizardToItsReopening) {
  std::string id;
  {
    TAnlegen neu(*dm_, nullptr, &dialogs_);
    neu.Init("");
    neu.show();
    neu.Next();
    neu.Next();  // the project current in the list: p1
    neu.Art(-1);
    neu.FrameVorgangKopfEinzel1->EditTitel->setText(QStringLiteral("Büro Ulm"));
    neu.Next();
    neu.Next();
    neu.FrameAdressSuche1->Locate("kunde");
    neu.Next();
    neu.Next();
    neu.Next();
    ASSERT_EQ(neu.result(), int(QDialog::Accepted));
    id = neu.GetVorgangID().str();
    EXPECT_EQ(neu.GetProjID().str(), "p1");
  }
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Q("select VORGANGSART || '|' || PROJ_ID from T_VORGANG where ID='" + id + "'"), "-1|p1");
  // the document's customer is its own copy of the chosen master
  EXPECT_EQ(Q("select a.ADRESSNUMMER || '|' || a.VORGANG_ID from T_VORGANG v join T_ADR a on a.ID=v.KUNDEN_ID where "
              "v.ID='" + id + "'"),
            "K-1|" + id);

  std::string lines, totals;
  {
    auto f = Editor(id);
    Screenshot(*f, "editor-leer");
    EXPECT_FALSE(f->NurLesen());
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("Vorgang bearbeiten: \"")));
    auto& g = Lines(*f);
    for (const char* art : {"a1", "a2", "a3"}) {
      dialogs_.Artikel = art;
      ASSERT_TRUE(g.Action("A_Add_Stamm_Article")->isEnabled());
      g.Action("A_Add_Stamm_Article")->trigger();
    }
    // the parts list brings its two sub-articles
    ASSERT_EQ(g.Model->rowCount(), 5);
    Type(g, 0, TVZModel::cMenge, {{"MENGE", "3"}});
    Type(g, 1, TVZModel::cPreis, {{"RABATT", "10"}});
    // The streamed front() is evaluated only when the check fails, so an empty list is never read.
    EXPECT_TRUE(dialogs_.Errors.empty()) << dialogs_.Errors.front();
    EXPECT_EQ(g.VZ().Zeilen()[0].MENGE, 3);
    EXPECT_EQ(g.VZ().Zeilen()[1].RABATT, Currency(10));
    // the extra discount of the 19 % row, typed with its percent sign
    ASSERT_FALSE(g.VZ().Mwst().empty());
    // The last row of the VAT grid, column 3; the ASSERT above keeps size() - 1 from going below
    // zero.
    const QModelIndex m = g.wwDBGrid3->model()->index(static_cast<int>(g.VZ().Mwst().size()) - 1, 3);
    g.wwDBGrid3->setCurrentIndex(m);
    g.wwDBGrid3->edit(m);
    QApplication::processEvents();
    auto* e = g.wwDBGrid3->viewport()->findChild<QLineEdit*>(QStringLiteral("EditZusatzrabatt"));
    ASSERT_TRUE(e);
    // The default locale writes the number, so the text has the decimal mark the user would type:
    // "2,5 %" in German, "2.5 %" in English.
    e->setText(QLocale().toString(2.5) + QStringLiteral(" %"));
    // setText does not emit textEdited, so the signal is sent by hand. MwstEdit() then holds 2.5
    // already, before setModelData writes the value to the model.
    emit e->textEdited(e->text());
    EXPECT_EQ(g.VZ().MwstEdit()->RABATT, Currency::FromDouble(2.5));
    g.wwDBGrid3->itemDelegate()->setModelData(e, g.wwDBGrid3->model(), m);
    Screenshot(*f, "editor-angebot");
    g.Action("A_Save")->trigger();
    EXPECT_TRUE(dialogs_.Errors.empty());
    lines = LineValues(id);
    // Read after the save and before the close; the reopened editor must give the same texts. The
    // check against zeros further down keeps two empty results from passing as equal.
    totals = Totals(id);
    f->close();
    EXPECT_TRUE(asked_.empty()) << "saved: no question";
    EXPECT_EQ(f->result(), QDialog::Accepted);
  }
  // another connection sees what was saved; the editor opens it the same
  EXPECT_NE(totals, "0.0000/0.0000/0.0000");
  EXPECT_EQ(Q("select count(*) from T_VORGANG_MWST where RABATT=2.5 and VORGANG_ID='" + id + "'"), "1");
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='" + id + "'"), "");
  auto f = Editor(id);
  EXPECT_EQ(Lines(*f).Model->rowCount(), 5);
  EXPECT_EQ(LineValues(id), lines);
  EXPECT_EQ(Totals(id), totals);
  const auto& gw = Lines(*f).VZ().Gesamtwerte();
  EXPECT_EQ(gw.GESAMTPREIS_NETTO.ToString() + "/" + gw.GESAMTPREIS_BRUTTO.ToString() + "/" +
                gw.GESAMTPREIS_STEUER.ToString(),
            totals);
}

TEST_F(VorgangEditTest, ConvertClosesTheEditorUnlessTheCloseIsRefused) {
  {
    auto f = Editor("v1");
    ASSERT_TRUE(f->A_Wandeln->isEnabled());
    EXPECT_EQ(f->A_Wandeln->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    // Set by hand in place of a real change, so that the close has something to ask about.
    f->FrameVorgangszeilen1->VZ().ModifiedEx = true;
    answers_ = {mrAbort};  // "Änderungen speichern?" cancelled: the editor stays
    f->A_Wandeln->trigger();
    EXPECT_TRUE(f->isVisible());
    // The wish to convert counts only once the editor has closed; a refused close leaves it false.
    EXPECT_FALSE(f->WandelnGewuenscht());
    answers_ = {mrYes};
    f->A_Wandeln->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->WandelnGewuenscht());
  }
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "") << "free for the conversion";
}

}  // namespace

namespace {

// The line page alone on the quote v1, in its own transaction.
class LinePageTest : public VorgangEditTest {
 protected:
  void SetUp() override {
    VorgangEditTest::SetUp();
    frame_ = std::make_unique<TFrameVorgangszeilen>(*dm_, &dialogs_);
    frame_->resize(1280, 700);
    frame_->show();
    // The page stands alone here, without an editor around it: it has an undo history of its own,
    // and event handlers exist only where a test sets them.
    frame_->Init("p1", "v1", &undo_, nullptr, nullptr);
    QApplication::processEvents();
  }
  void TearDown() override {
    frame_.reset();
    VorgangEditTest::TearDown();
  }
  TUID Add(const char* art) { return frame_->VZ().InsertArtikel(art, 1, false); }
  // Rereads the lines and makes the first one current, or none when the document is empty.
  void Reload() {
    frame_->VZ().ReloadLocate("");
    frame_->VZ().RefreshLocatePosition(frame_->VZ().Zeilen().empty() ? "" : frame_->VZ().Zeilen()[0].ID.str(), "");
  }
  // An action counts when it is both enabled and visible. The result follows the order of names,
  // so the expected texts must list the actions in that same order.
  std::string Enabled(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names)
      if (frame_->Action(n)->isEnabled() && frame_->Action(n)->isVisible()) s += std::string(n) + " ";
    return s;
  }
  // The grid row equals the index in Zeilen(); -1 when the line is no longer there.
  int Row(const TUID& id) {
    const auto& z = frame_->VZ().Zeilen();
    for (std::size_t i = 0; i < z.size(); ++i)
      if (z[i].ID == id) return static_cast<int>(i);
    return -1;
  }
  // Three things are kept apart by the page: the selected rows, the current line of the data and
  // the row clicked on. Setting them together makes the actions that follow mean the same line.
  void Select(const TUID& id) {
    frame_->SelectRows(Row(id), 1);
    frame_->VZ().Locate(id.str());
    frame_->SetClickRow(Row(id));
  }
  TUndo undo_;
  std::unique_ptr<TFrameVorgangszeilen> frame_;
};

TEST_F(LinePageTest, EnablingMatrixByReadOnlyModeAndLineKind) {
  const TUID artikel = Add("a1");
  const TUID titel = frame_->VZ().InsertTitel("Titel");
  const TUID summe = frame_->VZ().InsertSumme("Summe");
  Reload();
  const auto watch = {"A_Save",      "A_Delete",    "A_Move_Up",   "A_Alternativ", "A_Sonder",
                      "A_Edit",      "A_Kalkulation", "A_Add_Stamm_Article", "A_New", "A_Notizen",
                      "A_VorgangEdit", "A_Internet", "A_Artivon",   "A_Print"};
  struct {
    const char* why;
    bool nurLesen, planung;
    const TUID* line;
    const char* enabled;
  } cases[] = {
      {"an article line of an editable quote", false, false, &artikel,
       "A_Save A_Delete A_Move_Up A_Alternativ A_Sonder A_Edit A_Kalkulation A_Add_Stamm_Article A_Notizen "
       "A_VorgangEdit A_Internet "},
      {"a title is never alternative or special make", false, false, &titel,
       "A_Save A_Delete A_Move_Up A_Edit A_Kalkulation A_Add_Stamm_Article A_Notizen A_VorgangEdit A_Internet "},
      {"a subtotal neither", false, false, &summe,
       "A_Save A_Delete A_Move_Up A_Edit A_Kalkulation A_Add_Stamm_Article A_Notizen A_VorgangEdit A_Internet "},
      {"read-only: shown and head dialogs, no change of lines", true, false, &artikel,
       "A_Edit A_Notizen A_VorgangEdit A_Internet "},
      {"planning-only: New instead of master articles", false, true, &artikel,
       "A_Save A_Delete A_Move_Up A_Alternativ A_Sonder A_Edit A_Kalkulation A_New A_Notizen A_VorgangEdit "
       "A_Internet "},
  };
  for (const auto& c : cases) {
    // UpdateActions works from the mode, the read-only flag and the current line, so all three are
    // set before it. A_Move_Up is expected even for the article, which is the first line: there it
    // does nothing, as MovingAndDeletingAtTheEdges shows.
    qvoConfig->ForceSalesLight = c.planung;
    frame_->SetNurLesen(c.nurLesen);
    Select(*c.line);
    frame_->UpdateActions();
    EXPECT_EQ(Enabled(watch), c.enabled) << c.why;
  }
  // the title and subtotal cells are bold, the article's not
  QFont f = frame_->Model->index(Row(titel), TVZModel::cText).data(Qt::FontRole).value<QFont>();
  EXPECT_TRUE(f.bold());
  // An article cell returns no font of its own, so the view draws it in its default one.
  EXPECT_FALSE(frame_->Model->index(Row(artikel), TVZModel::cText).data(Qt::FontRole).isValid());
  // without lines only the adds, saving and the always-there actions
  qvoConfig->ForceSalesLight = false;
  frame_->SetNurLesen(false);
  frame_->VZ().DeleteVorgangszeilen({artikel, titel, summe}, "", "");
  frame_->VZ().RefreshLocatePosition("", "");
  frame_->UpdateActions();
  EXPECT_EQ(Enabled(watch), "A_Save A_Add_Stamm_Article A_Notizen A_VorgangEdit A_Internet ");
}

// Whatever the mode, an enabled action of the line page does something;
// no key serves two of them (Qt would fire neither), no menu or the bar
// shows one text twice. The editor's keys replace the design's.
TEST_F(LinePageTest, EveryEnabledActionHasAHandlerAndKeysAreUnique) {
  Select(Add("a1"));
  // Eight rounds: both sets of keys, each with and without planning mode and read-only. The
  // design's keys come first, because SetShortCuts replaces them.
  for (bool editorKeys : {false, true}) {
    if (editorKeys) {
      // the planner's page took the keys; back on the lines the editor's come
      frame_->ClearShortCuts();
      frame_->SetShortCuts();
      EXPECT_EQ(frame_->Action("A_Print")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
      // One key may serve one action only, so A_PrintLight has to be without Ctrl+P once A_Print
      // holds it.
      EXPECT_TRUE(frame_->Action("A_PrintLight")->shortcut().isEmpty());
      EXPECT_EQ(frame_->Action("A_Delete")->shortcut(), QKeySequence(Qt::Key_Delete));
      EXPECT_EQ(frame_->Action("A_SaveAs")->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+S")));
    }
    for (bool planung : {false, true})
      for (bool nurLesen : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "editor keys " << editorKeys << ", planning " << planung << ", read-only "
                                        << nurLesen);
        qvoConfig->ForceSalesLight = planung;
        frame_->SetNurLesen(nurLesen);
        frame_->UpdateActions();
        EXPECT_EQ(kelmoria::testing::ActionTableFaults(frame_->Actions(), *frame_), std::vector<std::string>{});
      }
  }
  // the master-data copy needs an article line in the sales mode
  qvoConfig->ForceSalesLight = false;
  frame_->SetNurLesen(false);
  frame_->UpdateActions();
  EXPECT_TRUE(frame_->Actions().Row("A_ArtToStamm")->Handler);
  EXPECT_EQ(frame_->Action("A_ArtToStamm")->isEnabled(), frame_->VZ().Current() && !frame_->VZ().Current()->ART_ID.empty());
}

// With the document reports there the customer's print is offered; the
// purchase-order print only with the purchase-order reports, since the
// document reports would print the customer's document instead.
TEST_F(LinePageTest, PrintOffersOnlyWhatTheReportsCanPrint) {
  // The page offers a print because a report exists, not because it prints, so this stub does
  // nothing.
  struct TNoReport : IReportVorgang {
    bool Execute(const std::string&, int, db::TTransaction*, int) override { return false; }
    TDruckWahl WaehleDruck(bool) override { return TDruckWahl::Keine; }
  } report;
  // The slot hands out the address of a local object, so it is emptied before the test ends.
  SharedSlots().Report = [&] { return static_cast<IReportVorgang*>(&report); };
  frame_->Events.OnPrintClick = [](bool) {};
  Add("a1");
  Reload();
  frame_->UpdateActions();
  EXPECT_TRUE(frame_->Action("A_Print")->isEnabled());
  EXPECT_TRUE(frame_->Action("A_PrintLight")->isEnabled());
  // The report and the print handler are there, but BestellungDrucken is not, and the order print
  // depends on it.
  EXPECT_FALSE(frame_->Action("A_PrintBL")->isEnabled());
  bool bestellung = false;
  frame_->Events.OnPrintClick = [&](bool b) { bestellung = b; };
  SalesOrdersUiSlots().BestellungDrucken = [](QWidget*, TDMMain&, const std::string&, db::TTransaction*) {};
  frame_->UpdateActions();
  ASSERT_TRUE(frame_->Action("A_PrintBL")->isEnabled());
  frame_->Action("A_PrintBL")->trigger();
  // The handler's flag tells the two documents apart: true for the purchase order, false for the
  // customer's document.
  EXPECT_TRUE(bestellung);
  SalesOrdersUiSlots().BestellungDrucken = nullptr;
  SharedSlots().Report = nullptr;
  frame_->UpdateActions();
  EXPECT_FALSE(frame_->Action("A_Print")->isEnabled());
  EXPECT_FALSE(frame_->Action("A_PrintBL")->isEnabled());
}

// "Drucken" prints the customer's document in the sales mode; in the
// planning-only mode it asks first and prints what was chosen, and the
// order print is neither offered nor started while it cannot be printed.
TEST_F(LinePageTest, PrintLightAsksInThePlanningOnlyMode) {
  using W = IReportVorgang::TDruckWahl;
  struct TChoice : IReportVorgang {
    W answer = W::Keine;
    int asked = 0;
    // Starts as true, so the later EXPECT_FALSE proves that the page passed false to WaehleDruck.
    bool offeredOrder = true;
    bool Execute(const std::string&, int, db::TTransaction*, int) override { return false; }
    W WaehleDruck(bool bestellung) override {
      ++asked;
      offeredOrder = bestellung;
      return answer;
    }
  } report;
  SharedSlots().Report = [&] { return static_cast<IReportVorgang*>(&report); };
  std::vector<bool> printed;
  frame_->Events.OnPrintClick = [&](bool bl) { printed.push_back(bl); };
  Add("a1");
  Reload();
  // Row by row: in sales mode nothing is asked and the waiting answer is ignored, so the
  // customer's document prints. In planning mode one question comes; Faktura prints, Bestellung
  // prints nothing because no order print is set, and Keine prints nothing either.
  struct TCase {
    bool light;
    W answer;
    int asked;
    std::vector<bool> printed;
  } cases[] = {{false, W::Bestellung, 0, {false}},
               {true, W::Faktura, 1, {false}},
               {true, W::Bestellung, 1, {}},
               {true, W::Keine, 1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    qvoConfig->ForceSalesLight = c.light;
    frame_->UpdateActions();
    report.answer = c.answer;
    report.asked = 0;
    printed.clear();
    frame_->Action("A_PrintLight")->trigger();
    EXPECT_EQ(report.asked, c.asked);
    EXPECT_EQ(printed, c.printed);
    if (c.asked) {
      EXPECT_FALSE(report.offeredOrder);
    }
  }
  qvoConfig->ForceSalesLight = false;
  SharedSlots().Report = nullptr;
}

TEST_F(LinePageTest, TheMakersWebSiteOpens) {
  QString opened;
  frame_->OpenUrl = [&](const QString& url) { opened = url; };
  ASSERT_TRUE(frame_->Action("A_Internet")->isEnabled());
  frame_->Action("A_Internet")->trigger();
  EXPECT_EQ(opened, QString::fromLatin1(TFrameVorgangszeilen::InternetAdresse));
}

TEST_F(LinePageTest, PriceDisplayLeavesTheHiddenRevenueHidden) {
  Add("a1");
  // shown prices, hidden revenue, as stored: the total cell holds no revenue
  frame_->Init("p1", "v1", &undo_, nullptr, nullptr);
  EXPECT_TRUE(frame_->Action("A_ShowPreise")->isChecked());
  EXPECT_FALSE(frame_->Action("A_ShowErloes")->isChecked());
  // The total cell holds three items, the price first and the revenue second. A hidden item stays
  // in the list with an empty text, so the positions do not move.
  auto items = frame_->Model->Items(0, TVZModel::cGesamt);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Field, std::string("GESAMTPREIS"));
  EXPECT_TRUE(items[1].Text.isEmpty()) << items[1].Text.toStdString();
  // revenue on: now it is there; prices off and on again keep it
  frame_->Action("A_ShowErloes")->trigger();
  EXPECT_FALSE(frame_->Model->Items(0, TVZModel::cGesamt)[1].Text.isEmpty());
  frame_->Action("A_ShowErloes")->trigger();
  frame_->Action("A_ShowPreise")->trigger();
  frame_->Action("A_ShowPreise")->trigger();
  // Revenue was switched off before the prices went off and on, so bringing the prices back must
  // not bring the revenue with it.
  EXPECT_TRUE(frame_->Model->Items(0, TVZModel::cGesamt)[1].Text.isEmpty());
}

TEST_F(LinePageTest, MovingAndDeletingAtTheEdges) {
  const TUID l1 = Add("a1"), l2 = Add("a2"), l3 = Add("a1");
  Reload();
  const std::string start = Order(*frame_);
  EXPECT_EQ(start, l1.str() + " " + l2.str() + " " + l3.str() + " ");
  struct {
    const char* why;
    const TUID* line;
    bool up;
    std::string order;
  } moves[] = {
      {"the first line up", &l1, true, start},
      {"the last line down", &l3, false, start},
      {"the second line up", &l2, true, l2.str() + " " + l1.str() + " " + l3.str() + " "},
      {"and down again", &l2, false, start},
  };
  // The cases build on one another: the third leaves l2 l1 l3, and the fourth starts from that to
  // get back to the first order.
  for (const auto& m : moves) {
    Select(*m.line);
    m.up ? frame_->MoveUp() : frame_->MoveDown();
    EXPECT_EQ(Order(*frame_), m.order) << m.why;
    EXPECT_EQ(frame_->VZ().Current()->ID, *m.line) << m.why << ": the moved line stays current";
  }
  // a block moves as one step and comes back with one undo
  frame_->SelectRows(Row(l2), 2);
  frame_->VZ().Locate(l2.str());
  frame_->SetClickRow(Row(l2));
  // Two rows are selected from l2 on, so l2 and l3 pass l1 together; a step per line would raise
  // this count by two.
  const std::size_t schritte = undo_.Transactions.size();
  frame_->MoveUp();
  EXPECT_EQ(Order(*frame_), l2.str() + " " + l3.str() + " " + l1.str() + " ");
  EXPECT_EQ(undo_.Transactions.size(), schritte + 1);
  frame_->Action("A_Undo")->trigger();
  EXPECT_EQ(Order(*frame_), start);
  // dropping a line on the row it was dragged from does nothing
  Select(l2);
  frame_->MoveTo(Row(l2));
  EXPECT_EQ(Order(*frame_), start);
  // The target is a row number: l2 moves from row 1 to row 2 and l3 closes up.
  frame_->MoveTo(Row(l3));
  EXPECT_EQ(Order(*frame_), l1.str() + " " + l3.str() + " " + l2.str() + " ");

  // the editor's delete: the line to show after it is the one that stays
  TFormVorgangEdit host(*dm_, nullptr, &dialogs_);
  TDeleteRequest request;
  // The page decides what to delete and what to show next, and leaves the deleting to this
  // handler, which here does what the request says.
  frame_->Events.OnDeleteClick = [&](const TDeleteRequest& r) {
    request = r;
    frame_->VZ().DeleteVorgangszeilen(r.VZIDs, r.AnzeigeID, r.AnchorID);
  };
  Select(l1);
  frame_->DeleteSelected();
  // The order at this point was l1 l3 l2. Nothing stands before l1, so the line after it, l3, is
  // shown; deleting l2 then goes back to l3 as well.
  EXPECT_EQ(request.AnzeigeID, l3) << "the first line gone: the one after it";
  EXPECT_EQ(frame_->VZ().Current()->ID, l3);
  Select(l2);
  frame_->DeleteSelected();
  EXPECT_EQ(request.AnzeigeID, l3) << "another line: the one before it";
  EXPECT_EQ(Order(*frame_), l3.str() + " ");
}

TEST_F(LinePageTest, PartsListDeletedWholeAndFoldedOut) {
  const TUID l1 = Add("a1");
  const TUID set = Add("a3");
  Reload();
  ASSERT_EQ(frame_->Model->rowCount(), 4);
  const int parent = Row(set);
  EXPECT_TRUE(frame_->Model->IsFoldParent(parent));
  EXPECT_TRUE(frame_->Model->index(parent, 0).data().toString().startsWith(QStringLiteral("⊟")));
  frame_->ToggleFold(parent);
  // Folding hides rows of the view; the model keeps all four lines, so row numbers stay valid.
  EXPECT_TRUE(frame_->wwDBGrid1->isRowHidden(parent + 1));
  EXPECT_TRUE(frame_->wwDBGrid1->isRowHidden(parent + 2));
  frame_->ToggleFold(parent);
  EXPECT_FALSE(frame_->wwDBGrid1->isRowHidden(parent + 1));
  Screenshot(*frame_, "zeilen-stueckliste");

  TDeleteRequest request;
  frame_->Events.OnDeleteClick = [&](const TDeleteRequest& r) {
    request = r;
    frame_->VZ().DeleteVorgangszeilen(r.VZIDs, r.AnzeigeID, r.AnchorID);
  };
  // the parent and one of its sub-lines selected: each line once
  frame_->SelectRows(parent, 2);
  frame_->VZ().Locate(set.str());
  frame_->DeleteSelected();
  // The set brings its two components into the request by itself. The selected component must not
  // be added a second time, so the count is 3 and not 4.
  EXPECT_EQ(request.VZIDs.size(), 3u);
  EXPECT_EQ(request.AnzeigeID, l1);
  EXPECT_EQ(Order(*frame_), l1.str() + " ");
}

TEST_F(LinePageTest, InsertModeAtTheLastLineAppends) {
  const TUID l1 = Add("a1"), l2 = Add("a2");
  Reload();
  frame_->Action("A_InsertMode")->setChecked(true);
  dialogs_.Input = "Zwischentitel";
  // in front of the line after the current one
  Select(l1);
  // A value that neither call below is expected to return, so a call that leaves pos alone is
  // noticed.
  int pos = -1;
  std::string anchor;
  frame_->GetInsertPosition(pos, anchor);
  // Insert mode works with the POS_ORDER of the line that will follow the new one: with l1
  // current, that is l2.
  EXPECT_EQ(pos, frame_->VZ().Zeilen()[1].POS_ORDER);
  frame_->Action("A_Add_Title")->trigger();
  ASSERT_EQ(frame_->Model->rowCount(), 3);
  EXPECT_EQ(frame_->VZ().Zeilen()[1].TYP, 3);
  // at the last line: appended
  Select(l2);
  frame_->GetInsertPosition(pos, anchor);
  // No line follows l2, so the position is 0 with an empty anchor, which means append.
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(anchor, "");
  frame_->Action("A_Add_Title")->trigger();
  EXPECT_EQ(frame_->VZ().Zeilen().back().TYP, 3);
  EXPECT_EQ(frame_->VZ().Zeilen()[2].ID, l2);
  EXPECT_EQ(frame_->InsertButton->defaultAction(), frame_->Action("A_Add_Title"));
}

TEST_F(LinePageTest, BadInputIsRefusedInGermanAndKept) {
  Add("a1");
  Reload();
  // Read inside the page's own transaction, so a refused value that was written but not committed
  // would show too.
  const std::string vorher = Snapshot(frame_->VZ().Transaction(), "v1");
  struct {
    const char* field;
    int column;
    const char* text;
    const char* message;
  } cases[] = {
      {"MENGE", TVZModel::cMenge, "drei", "'drei' ist kein gültiger Integerwert"},
      {"RABATT", TVZModel::cPreis, "120", "Der Rabatt muss zwischen -100 und 100 % liegen."},
      {"VKPREIS", TVZModel::cPreis, "99999999999999", "Der Wert '99999999999999' liegt außerhalb des gültigen Bereichs."},
  };
  for (const auto& c : cases) {
    dialogs_.Errors.clear();
    Type(*frame_, 0, c.column, {{c.field, c.text}});
    ASSERT_EQ(dialogs_.Errors.size(), 1u) << c.field;
    EXPECT_EQ(dialogs_.Errors[0], c.message);
    // the editor comes back with the typed text
    auto* e = frame_->wwDBGrid1->viewport()->findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_TRUE(e) << c.field;
    EXPECT_EQ(e->text(), QString::fromLatin1(c.text));
    // typing goes into the cell's first field that takes input
    auto* proxy = qobject_cast<QLineEdit*>(e->parentWidget()->focusProxy());
    ASSERT_TRUE(proxy);
    // The cell's editor forwards its focus to the first input, not to the one refused: for VKPREIS
    // that is RABATT.
    EXPECT_EQ(proxy->objectName(), QString::fromLatin1(c.column == TVZModel::cMenge ? "MENGE" : "RABATT"));
    // Escape closes it without writing
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(e, &esc);
    QApplication::processEvents();
    // Views delete a closed editor later, through the event loop, and processEvents alone may
    // leave such deferred deletes waiting. Without this step findChild could still return the old
    // input.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame_->wwDBGrid1->viewport()->findChild<QLineEdit*>(QString::fromLatin1(c.field)));
    EXPECT_EQ(Snapshot(frame_->VZ().Transaction(), "v1"), vorher) << c.field;
  }
  // letters in the extra discount leave the totals as they are
  frame_->VZ().SetMwstRow(0);
  // Neither text may reach the totals: "zehn" is no number and "120 %" is out of range, so the net
  // sum has to stay as noted here.
  const Currency netto = frame_->VZ().MwstEdit()->GESAMTNETTO_R;
  frame_->ZusatzrabattText(QStringLiteral("zehn"));
  frame_->ZusatzrabattText(QStringLiteral("120 %"));
  EXPECT_EQ(frame_->VZ().MwstEdit()->GESAMTNETTO_R, netto);
}

// ---- the editor ----------------------------------------------------------------

TEST_F(VorgangEditTest, ReadOnlyDecision) {
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                 "ARCHIV) values ('ab', 'p1', 'kunde', 'k-anna', -3, 'AB-1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                 "ARCHIV) values ('ls', 'p1', 'kunde', 'k-anna', -4, 'LS-1', 'N')"});
  {
    // a line of the customer order and of the quote each have a successor in the delivery note
    TDMVZ vz(*dm_, &dialogs_);
    std::map<std::string, std::string> zeile;
    for (const char* v : {"ab", "v1"}) {
      vz.Init(v, nullptr);
      vz.Open();
      zeile[v] = vz.InsertArtikel("a1", 1, false).str();
      // Stored before the next Init, so that the lines exist for the updates run through Exec.
      vz.Close(true);
    }
    vz.Init("ls", nullptr);
    vz.Open();
    const TUID s1 = vz.InsertArtikel("a1", 1, false), s2 = vz.InsertArtikel("a1", 1, false);
    vz.Close(true);
    // each successor line names the line it came from
    Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM) values ('bl-ab', 'kunde', 'a1', 1)",
                   "update T_VORGANGSZEILEN set ZEILENFOLGE='" + zeile["ab"] + "' where ID='" + s1.str() + "'",
                   "update T_VORGANGSZEILEN set ZEILENFOLGE='" + zeile["v1"] + "' where ID='" + s2.str() + "'"});
  }
  // The order matters: a setup stays in force for the cases after it. The backup case first takes
  // back ARCHIV='J', and the next one takes back BACKUP_STATUS=1. The last cases show that a
  // successor alone does not lock a document: the order ab is locked, the quote v1 is not.
  struct {
    const char* why;
    const char* setup;
    const char* id;
    bool nurLesen;
    const char* warning;
  } cases[] = {
      {"archived", "update T_VORGANG set ARCHIV='J' where ID='v1'", "v1", true,
       "Der aktuelle Vorgang ist ein Archivvorgang. Alle Änderungen am Vorgang werden nicht gespeichert!"},
      {"backup", "update T_VORGANG set ARCHIV='N', BACKUP_STATUS=1 where ID='v1'", "v1", true,
       "Der aktuelle Vorgang ist ein Backupvorgang. Alle Änderungen am Vorgang werden nicht gespeichert!"},
      {"a converted customer order, nothing of it handed over", "update T_VORGANG set BACKUP_STATUS=0 where ID='v1'",
       "ab", true, "Der aktuelle Vorgang wurde bereits gewandelt. Alle Änderungen am Vorgang werden nicht gespeichert."},
      {"a converted customer order handed over",
       "update T_VORGANGSZEILEN set BESTELL_LAGER_NR='bl-ab' where VORGANG_ID='ab'", "ab", true,
       "Der aktuelle Vorgang wurde bereits gewandelt und an das Bestellwesen übergeben. Alle Änderungen am "
       "Vorgang werden nicht gespeichert."},
      {"the same quote stays editable", "update T_VORGANG set BACKUP_STATUS=0 where ID='v1'", "v1", false, nullptr},
  };
  for (const auto& c : cases) {
    Exec(tenant_, {c.setup});
    asked_.clear();
    warnungen_.clear();
    auto f = Editor(c.id);
    EXPECT_EQ(f->NurLesen(), c.nurLesen) << c.why;
    EXPECT_EQ(f->PanelNurLesen->isVisible(), c.nurLesen) << c.why;
    EXPECT_EQ(asked_.size(), c.warning ? 1u : 0u) << c.why;
    if (c.warning && !asked_.empty()) {
      EXPECT_EQ(asked_[0], c.warning) << c.why;
      EXPECT_TRUE(warnungen_.back()) << c.why << ": a warning, not a question";
    }
    if (c.nurLesen) {
      // closing never asks and the result is OK
      Lines(*f).VZ().ModifiedEx = true;
      // The change flag was set to provoke the question; an editable document would ask now.
      asked_.clear();
      f->close();
      EXPECT_TRUE(asked_.empty()) << c.why;
      EXPECT_EQ(f->result(), QDialog::Accepted) << c.why;
    }
  }
}

TEST_F(VorgangEditTest, SecondWorkstationSeesTheDocumentReadOnlyWithItsHolder) {
  auto erster = Editor("v1");
  EXPECT_FALSE(erster->NurLesen());
  // Opening writes the user's name into BEARBEITER; the second editor's message has to name this
  // holder.
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "anna");
  // another user at another workstation
  qvoConfig->AktUser = "bert";
  TDMMain zweite;
  zweite.ConnectMandant(tenant_);
  auto zweiter = Editor("v1", &zweite);
  EXPECT_TRUE(zweiter->NurLesen());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(asked_[0].find("\"anna\""), std::string::npos) << asked_[0];
  zweiter->close();
  zweiter.reset();
  // AktUser is one setting for both editors, so it is switched back before the first one closes
  // under its own user.
  qvoConfig->AktUser = "anna";
  erster->close();
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "");
}

TEST_F(VorgangEditTest, CloseQuestionYesNoAbort) {
  const std::string vorher = Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'");
  // mrYes comes last because its stored line would spoil the zero expected after the other two.
  // Closing without storing ends with result 2, storing with Accepted.
  struct {
    int answer;
    bool closed;
    int result;
    const char* lines;
  } cases[] = {{mrAbort, false, 0, "0"}, {mrNo, true, 2, "0"}, {mrYes, true, QDialog::Accepted, "1"}};
  for (const auto& c : cases) {
    auto f = Editor("v1");
    dialogs_.Artikel = "a1";
    Lines(*f).Action("A_Add_Stamm_Article")->trigger();
    ASSERT_TRUE(f->IsModified());
    asked_.clear();
    answers_ = {c.answer};
    f->close();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "Möchten Sie die Änderungen speichern?");
    EXPECT_EQ(f->isVisible(), !c.closed) << c.answer;
    if (c.closed) {
      EXPECT_EQ(f->result(), c.result) << c.answer;
    }
    // The aborted editor is still open on the document, so it is closed with No before the next
    // case opens v1.
    if (!c.closed) {
      answers_ = {mrNo};
      f->close();
    }
    EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), c.lines) << c.answer;
  }
  EXPECT_EQ(vorher, "0");
}

TEST_F(VorgangEditTest, HeadDialogCancelDiscardsTextsToo) {
  auto f = Editor("v1");
  TFormVorgangKopfEdit* shown = nullptr;
  f->RunDialog = [&](QDialog* d) {
    shown = qobject_cast<TFormVorgangKopfEdit*>(d);
    if (!shown) return int(QDialog::Rejected);
    EXPECT_FALSE(shown->FrameEinzel->wwDBComboBox1->isEnabled()) << "the kind stays";
    EXPECT_FALSE(shown->FrameEinzel->EditVorgangsnummer->isEnabled()) << "so does the number";
    // isVisibleTo asks whether the field would show along with its dialog, so the check works even
    // though nothing here shows the dialog.
    EXPECT_FALSE(shown->FrameEinzel->wwDBDateTimePicker1->isVisibleTo(shown)) << "a quote has no delivery date";
    shown->FrameEinzel->EditTitel->setText(QStringLiteral("Neuer Titel"));
    shown->FrameTexte->Vortext->SetRichText("Sehr geehrte Damen und Herren");
    // Text set by code does not count as typed, so the document is marked as modified by hand.
    shown->FrameTexte->Vortext->RichEdit1->document()->setModified(true);
    Screenshot(*shown, "kopfdialog");
    shown->BitBtn2Click();
    return shown->result();
  };
  Lines(*f).Action("A_VorgangEdit")->trigger();
  ASSERT_TRUE(shown);
  // The title belongs to the head record and the opening text to a record of its own; Cancel has
  // to drop both.
  EXPECT_EQ(f->Head().Current()->TITEL, "");
  EXPECT_TRUE(f->Head().Vortext().ID.empty());
  // OK keeps both
  f->RunDialog = [&](QDialog* d) {
    auto* k = qobject_cast<TFormVorgangKopfEdit*>(d);
    k->FrameEinzel->EditTitel->setText(QStringLiteral("Neuer Titel"));
    k->FrameTexte->Vortext->SetRichText("Sehr geehrte Damen und Herren");
    k->FrameTexte->Vortext->RichEdit1->document()->setModified(true);
    k->BitBtn1Click();
    return k->result();
  };
  Lines(*f).Action("A_VorgangEdit")->trigger();
  answers_ = {mrYes};
  f->close();
  EXPECT_EQ(Q("select TITEL from T_VORGANG where ID='v1'"), "Neuer Titel");
  EXPECT_EQ(Q("select count(*) from T_TXT t join T_VORGANG v on v.VORTEXT=t.ID where v.ID='v1'"), "1");
}

}  // namespace

namespace {

// A customer order with a stockable article that has no supplier: storing
// it asks whether to store it all the same, each time; "Nein" keeps the
// editor open with the input, "Ja" stores it, and a stored document closes
// (or converts) without an error, the line simply not handed to purchasing.
TEST_F(VorgangEditTest, AnOrderWithoutSupplierAsksAndStoresOnYes) {
  const std::string frage =
      "Folgender Artikel besitzt keinen Lieferanten und wird nicht an das Bestellwesen übergeben:\n\rH-2\n\r\n\r"
      "Trotzdem speichern?";
  // The three ways to the stored order: No and then Yes on closing, or saving first and then
  // closing or converting.
  enum TWeg { NeinDannJa, GespeichertSchliessen, GespeichertWandeln };
  struct {
    TWeg weg;
    const char* lines;  // stored lines of the order afterwards
  } cases[] = {{NeinDannJa, "1"}, {GespeichertSchliessen, "1"}, {GespeichertWandeln, "1"}};
  int n = 0;
  for (const auto& c : cases) {
    // A new order for each case, b1 to b3, so the counts start from zero.
    const std::string id = "b" + std::to_string(++n);
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                   "MATCHCODE, ARCHIV) values ('" + id + "', 'p1', 'kunde', 'k-anna', -3, 'BE-" + id +
                   "', 'BEST', 'N')"});
    auto f = Editor(id);
    dialogs_.Artikel = "a2";
    Lines(*f).Action("A_Add_Stamm_Article")->trigger();
    ASSERT_EQ(Lines(*f).Model->rowCount(), 1) << c.weg;
    dialogs_.Errors.clear();
    dialogs_.Questions.clear();
    if (c.weg == NeinDannJa) {
      // Two queues work here: answers_ for the editor's question about the changes,
      // dialogs_.Answers for the question about the supplier, where false is "Nein".
      answers_ = {mrYes};
      dialogs_.Answers = {false};
      f->close();
      EXPECT_TRUE(f->isVisible()) << "No to storing without supplier stays";
      ASSERT_EQ(dialogs_.Questions.size(), 1u);
      EXPECT_EQ(dialogs_.Questions[0], frage);
      EXPECT_EQ(Lines(*f).Model->rowCount(), 1) << "the input is kept";
      EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + id + "'"), "0");
      answers_ = {mrYes};
      dialogs_.Answers = {true};
      f->close();
      EXPECT_FALSE(f->isVisible()) << "Yes stores and closes";
      // Questions was not cleared in between, so 2 means one more since the first close.
      ASSERT_EQ(dialogs_.Questions.size(), 2u) << "the same question again";
      EXPECT_EQ(dialogs_.Questions[1], frage);
    } else {
      // stored without the close (the toolbar's "Speichern"), as a conversion leaves it
      Lines(*f).Action("A_Save")->trigger();
      // With nothing left to save, the close or the conversion below goes through without a
      // question about changes.
      ASSERT_FALSE(f->IsModified());
      if (c.weg == GespeichertSchliessen)
        f->close();
      else
        f->A_Wandeln->trigger();
      EXPECT_FALSE(f->isVisible()) << c.weg;
      EXPECT_EQ(f->WandelnGewuenscht(), c.weg == GespeichertWandeln);
    }
    EXPECT_TRUE(dialogs_.Errors.empty()) << c.weg << ": " << (dialogs_.Errors.empty() ? "" : dialogs_.Errors[0]);
    EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + id + "'"), c.lines) << c.weg;
    // BESTELL_LAGER_NR links a line to purchasing, so a null there shows that the line was not
    // handed over.
    EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='" + id + "' and BESTELL_LAGER_NR is not "
                "null"),
              "0")
        << "nothing without a supplier reaches purchasing";
    EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='" + id + "'"), "") << "the document is free again";
  }
}

TEST_F(VorgangEditTest, ArticleDeletedElsewhereAndASaveThatFails) {
  auto f = Editor("v1");
  auto& g = Lines(*f);
  // chosen in the selection, deleted at another workstation before it is added
  Exec(tenant_, {"delete from T_ART where ID='a2'"});
  dialogs_.Artikel = "a2";
  g.Action("A_Add_Stamm_Article")->trigger();
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  // rfind with position 0 checks the start only, so the text after the fixed opening may vary.
  EXPECT_EQ(dialogs_.Errors[0].rfind("Fehler beim Einfügen eines Artikels!", 0), 0u) << dialogs_.Errors[0];
  EXPECT_EQ(g.Model->rowCount(), 0);

  // a line and a new title, then the head row held by another workstation: the
  // save fails with its message, the editor stays open and nothing is stored
  dialogs_.Artikel = "a1";
  g.Action("A_Add_Stamm_Article")->trigger();
  ASSERT_EQ(g.Model->rowCount(), 1);
  f->Head().SetFeld("TITEL", "Geändert");
  db::TAttachment andere;
  // A second connection to the same database changes the head row and keeps its transaction open;
  // the editor's save then meets a row it cannot write.
  andere.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&andere, masterdata::ReadCommittedNowait());
  t.Start();
  andere.ExecuteImmediate("update T_VORGANG set MATCHCODE='ANDERS' where ID='v1'", &t);
  dialogs_.Errors.clear();
  answers_ = {mrYes};
  f->close();
  EXPECT_TRUE(f->isVisible()) << "the editor stays open";
  ASSERT_EQ(dialogs_.Errors.size(), 1u);
  EXPECT_EQ(dialogs_.Errors[0].rfind("Der Vorgang konnte nicht gespeichert werden", 0), 0u) << dialogs_.Errors[0];
  EXPECT_EQ(f->Head().Current()->TITEL, "Geändert") << "the input is kept";
  t.Rollback();
  // Only the head row was blocked, yet the new line is not stored either: the save takes effect as
  // a whole or not at all.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), "0");
  EXPECT_EQ(Q("select TITEL from T_VORGANG where ID='v1'"), "");
  // once the other workstation let go, the same close stores everything
  answers_ = {mrYes};
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), "1");
  EXPECT_EQ(Q("select TITEL from T_VORGANG where ID='v1'"), "Geändert");
}

}  // namespace

namespace {

TEST_F(LinePageTest, BasketImportAddsItsLinesAndSuppliersAsOneUndoStep) {
  EXPECT_TRUE(frame_->Action("A_ImportEGR")->isEnabled());
  // each article line gets its own placeholder in the plan
  std::int32_t platzhalter = 500;
  // Counts up before it returns, so the first placeholder is 501. The title takes none; the three
  // article lines get 501, 502 and 503, and the loop below checks 500 + i for them.
  frame_->Events.OnPlatzhalterGrafik = [&] { return ++platzhalter; };
  // This basket lies with the data of the exchange tests; the line count, the first article and
  // the two manufacturer codes expected below come from it.
  const auto basket = kelmoria::testing::SourceDir() / "sales/exchange/tests/data/basket.obx";
  frame_->ImportEGR(basket.string());
  const auto& z = frame_->VZ().Zeilen();
  ASSERT_EQ(z.size(), 4u);
  EXPECT_EQ(z[0].TYP, 3);
  EXPECT_EQ(z[1].ARTIKELNUMMER_H, "T160-AH");
  EXPECT_EQ(platzhalter, 503);
  for (std::size_t i = 1; i < z.size(); ++i)
    EXPECT_EQ(z[i].GRAFIK_ID.value_or(0), 500 + static_cast<std::int32_t>(i)) << i;
  // the two manufacturers became master suppliers with their codes
  EXPECT_EQ(Q("select count(*) from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where a.ADR_TYP = 1 and "
              "f.FOS in ('VX', 'NB') and a.PROJ_ID is null"),
            "2");
  EXPECT_EQ(undo_.Transactions.size(), 1u);
  // another extension does nothing
  frame_->ImportEGR("/tmp/korb.txt");
  EXPECT_EQ(frame_->VZ().Zeilen().size(), 4u);
}

TEST_F(LinePageTest, BasketImportNeedsAnUndoHistory) {
  // A page of its own, as frame_ was given a history in SetUp. With a null history the import is
  // off, since it could not be taken back as one step.
  TFrameVorgangszeilen ohne(*dm_, &dialogs_);
  ohne.Init("p1", "v1", nullptr, nullptr, nullptr);
  EXPECT_FALSE(ohne.Action("A_ImportEGR")->isEnabled());
}

}  // namespace

namespace {

// "Kundenadresse wechseln" in the editor is the list's customer change:
// the editor's pending work is saved first, so the main transaction never
// waits on the head's row, and the editor shows the new customer. "Artikel
// in Stammdaten kopieren" makes a master article of the current line's.
TEST_F(VorgangEditTest, TheEditorChangesTheCustomerAndCopiesAnArticleIntoTheMasterData) {
  // Gives v1 a customer record that belongs to it, with PROJ_ID and VORGANG_ID set, before the
  // editor opens it.
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values "
                 "('kopie', 2, 'K-1', 'KUNDE', 'N', 'p1', 'v1')",
                 "update T_VORGANG set KUNDEN_ID = 'kopie' where ID = 'v1'"});
  auto kunde = [&] { return Q("select a.MATCHCODE from T_VORGANG v join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = 'v1'"); };
  auto f = Editor("v1");
  auto& g = Lines(*f);
  g.VZ().InsertArtikel("a1", 1, false);
  ASSERT_TRUE(g.Action("A_ChangeKunde")->isEnabled());
  // Takes the place of the address selection and picks kunde2. The runner is shared by the
  // program, so it is reset once both rounds are done.
  AdressauswahlRunner() = [](TDMMain&, int, QWidget*) { return TUID("kunde2"); };
  answers_ = {mrNo};
  g.Action("A_ChangeKunde")->trigger();
  EXPECT_EQ(kunde(), "KUNDE") << "No keeps the old customer";
  answers_ = {mrYes};
  g.Action("A_ChangeKunde")->trigger();
  AdressauswahlRunner() = nullptr;
  // Two questions for two rounds, and none about the pending line: it is saved without asking.
  EXPECT_EQ(asked_, (std::vector<std::string>{"Kundenadresse erfolgreich geändert. Möchten Sie die Änderung speichern?",
                                              "Kundenadresse erfolgreich geändert. Möchten Sie die Änderung speichern?"}));
  EXPECT_EQ(kunde(), "OHNE");
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID = 'v1'"), "1") << "the pending line was saved";
  // The customer change ran in the main transaction, which must not stay open afterwards.
  EXPECT_FALSE(dm_->IBTransaction1.Active());

  const std::string vorher = Q("select count(*) from T_ART where ARTIKELNUMMER_E = 'A-1' and VORGANGZEILE_ID is null");
  // The copy works on the current line, so one is made current first.
  g.VZ().First();
  ASSERT_TRUE(g.Action("A_ArtToStamm")->isEnabled());
  g.Action("A_ArtToStamm")->trigger();
  // Rows with a null VORGANGZEILE_ID are master articles; the line's own copy does not count, so
  // exactly one more proves the new master.
  EXPECT_EQ(Q("select count(*) from T_ART where ARTIKELNUMMER_E = 'A-1' and VORGANGZEILE_ID is null"),
            std::to_string(std::stoi(vorher) + 1));
  answers_ = {mrNo};
  f->close();
}

}  // namespace

// Closing asks only after a change since loading or the last save.
TEST_F(VorgangEditTest, NoCloseQuestionWithoutAChange) {
  {
    // a line, so that the VAT grid has a row
    auto f = Editor("v1");
    dialogs_.Artikel = "a1";
    Lines(*f).Action("A_Add_Stamm_Article")->trigger();
    answers_ = {mrYes};
    f->close();
  }
  struct {
    const char* why;
    std::function<void(TFormVorgangEdit&)> tun;
    std::size_t fragen;
  } cases[] = {
      {"opened and closed", [](TFormVorgangEdit&) {}, 0},
      {"the VAT discount editor opened and left", [](TFormVorgangEdit& f) {
         auto& g = Lines(f);
         ASSERT_FALSE(g.VZ().Mwst().empty());
         const QModelIndex m = g.wwDBGrid3->model()->index(0, 3);
         g.wwDBGrid3->setCurrentIndex(m);
         g.wwDBGrid3->edit(m);
         QApplication::processEvents();
         auto* e = g.wwDBGrid3->viewport()->findChild<QLineEdit*>(QStringLiteral("EditZusatzrabatt"));
         ASSERT_TRUE(e);
         // Writes back the text the editor opened with; an unchanged value must not count as a
         // change.
         g.wwDBGrid3->itemDelegate()->setModelData(e, g.wwDBGrid3->model(), m);
       }, 0},
      {"a changed quantity saved, then closed", [](TFormVorgangEdit& f) {
         // Saved as 2, so the 5 in the next case differs from the stored quantity and is a real
         // change.
         Type(Lines(f), 0, TVZModel::cMenge, {{"MENGE", "2"}});
         Lines(f).Action("A_Save")->trigger();
       }, 0},
      {"a changed quantity", [](TFormVorgangEdit& f) { Type(Lines(f), 0, TVZModel::cMenge, {{"MENGE", "5"}}); }, 1},
  };
  for (const auto& c : cases) {
    auto f = Editor("v1");
    f->SwitchView(1);
    c.tun(*f);
    // Cleared after the action, so just the questions of the close are counted; No leaves the
    // stored line as it was.
    asked_.clear();
    answers_ = {mrNo};
    f->close();
    EXPECT_EQ(asked_.size(), c.fragen) << c.why;
    EXPECT_FALSE(f->isVisible()) << c.why;
  }
}

// The totals under the lines carry the user's marks and the digits the
// document stores, for a German and an English format alike.
TEST_F(VorgangEditTest, TotalsShowTheUsersMarksAndTheStoredDigits) {
  const QLocale before;
  ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a3", 1}});
  struct TFall {
    QLocale Locale;
    const char* Muster;
  };
  // The German pattern takes 1.234,50 and the English one 1,234.50; both want two decimals and
  // groups of three, so 1234.5 fits neither.
  const TFall faelle[] = {{QLocale(QLocale::German, QLocale::Germany), R"(^-?\d{1,3}(\.\d{3})*,\d\d$)"},
                          {QLocale(QLocale::English, QLocale::UnitedStates), R"(^-?\d{1,3}(,\d{3})*\.\d\d$)"}};
  for (const TFall& fall : faelle) {
    SCOPED_TRACE(fall.Locale.name().toStdString());
    // Set before the editor is built, so its texts are made with this locale.
    QLocale::setDefault(fall.Locale);
    auto f = Editor("v1");
    auto& g = Lines(*f);
    const auto& gw = g.VZ().Gesamtwerte();
    // In the order of SummenWerte: net, tax, gross. Totals() lists gross before tax.
    const Currency werte[] = {gw.GESAMTPREIS_NETTO, gw.GESAMTPREIS_STEUER, gw.GESAMTPREIS_BRUTTO};
    ASSERT_NE(gw.GESAMTPREIS_NETTO, Currency());
    const QRegularExpression muster(QString::fromLatin1(fall.Muster));
    for (int i = 0; i < 3; ++i) {
      const QString shown = g.SummenWerte[static_cast<std::size_t>(i)]->text();
      EXPECT_EQ(shown, AmountText(werte[i])) << i;
      EXPECT_TRUE(muster.match(shown).hasMatch()) << shown.toStdString();
    }
    f->close();
  }
  // The default locale belongs to the whole process, so later tests get back the one they expect.
  QLocale::setDefault(before);
}

// The editor on a document with lines, as an English user sees it: its
// title, pages, line columns, kinds and totals captions speak English.
TEST_F(VorgangEditTest, EnglishInterfaceOfTheEditor) {
  ArtikelZeilen(*dm_, dialogs_, "v1", {{"a1", 2}, {"a3", 1}});
  // Done by hand instead of through InEnglish, because the message table has to be built again
  // after each switch of language, also after the way back.
  const QByteArray language = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "en");
  InitTranslation((QCoreApplication::applicationDirPath() + QStringLiteral("/locale")).toStdString());
  BuildMessageTable();
  ASSERT_EQ(CurrentLanguage(), "en");
  {
    kelmoria::testing::TGermanTexts german;
    auto f = Editor("v1");
    EXPECT_FALSE(kelmoria::testing::GenericTitle(f->windowTitle(), f.get())) << f->windowTitle().toStdString();
    german.Walk(QStringLiteral("document editor"), f.get());
    for (const auto& t : german.found) ADD_FAILURE() << t;
    f->close();
  }
  SwitchTranslationOff();
  BuildMessageTable();
  // A null value means that LANGUAGE was not set at all; writing it back as empty would leave it
  // set.
  if (language.isNull())
    qunsetenv("LANGUAGE");
  else
    qputenv("LANGUAGE", language);
}
