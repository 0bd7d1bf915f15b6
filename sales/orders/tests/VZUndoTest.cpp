// Undo of every recorded line operation returns the document to the exact
// previous state: all columns of its lines, article copies, texts and VAT
// rows compared before and after.
#include "OrdersTestSupport.h"
#include "Undo.h"
#include "UnitDMVZ.h"
#include "UnitUndoVZ.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives the line module vz_ on a small document and checks what its undo steps do to the stored
// lines. The fixture builds v1 with three article lines, a title and a memo, then empties the undo
// list so that tests count steps from zero. Snapshots are read through the module's own
// transaction, so they show changes that are not committed yet. The order exchange is replaced by
// a recorder hooked into the shared slots; tests that go through it compare the recorded calls
// instead of data.
struct TRecordingFrame : IFrameqvoPlanung {
  std::vector<std::pair<std::int32_t, std::string>> Labels;
  void SetGrafikBeschriftung(std::int32_t g, const std::string& t) override { Labels.push_back({g, t}); }
  db::TBytes GetGrafikBitmap(const std::string&) override { return {}; }
};

// The order exchange's writer and reader as far as undo uses them.
struct TRecordingExport : IVorgangExport {
  std::vector<std::string> Calls;
  void ExportVorgangszeilenToStream(db::TTransaction&, db::TBytes& xml, const db::TBytes*, const TUIDArray& ids,
                                    const std::string& v) override {
    // The call text also becomes the payload, so a later import shows in its own entry exactly
    // which export it was given.
    std::string s = "export " + v;
    for (const auto& id : ids) s += " " + id.str();
    Calls.push_back(s);
    xml.assign(s.begin(), s.end());
  }
  db::TBytes ImportVorgangszeilen(db::TTransaction&, int mode, TVZGrafikIDArray&, const db::TBytes& xml,
                                  const std::string& v) override {
    Calls.push_back("import " + std::to_string(mode) + " " + std::string(xml.begin(), xml.end()));
    return {};
  }
  void ExportVorgangszeilenToFile(db::TTransaction&, const std::string& f, const db::TBytes*, const TUIDArray& ids,
                                  const std::string&) override {
    Calls.push_back("export file " + f + " " + std::to_string(ids.size()));
  }
  db::TBytes ImportVorgangszeilenFromFile(db::TTransaction&, int mode, TVZGrafikIDArray&, const std::string& f,
                                          const std::string&) override {
    Calls.push_back("import file " + std::to_string(mode) + " " + f);
    return {};
  }
};

class VZUndoTest : public OrdersDbTest {
 protected:
  // The module is built on *dm_, so the base set-up has to run first. The undo list is cleared
  // after the last insert, and the slot lambda captures this fixture.
  void SetUp() override {
    OrdersDbTest::SetUp();
    vz_ = std::make_unique<TDMVZ>(*dm_, &dialogs_);
    vz_->Init("v1", &undo_);
    vz_->FrameqvoPlanung = &frame_;
    vz_->Open();
    l1_ = vz_->InsertArtikel("a1", 2, false);
    l2_ = vz_->InsertArtikel("a2", 3, false);
    l3_ = vz_->InsertArtikel("a1", 1, false);
    titel_ = vz_->InsertTitel("Titel");
    memo_ = vz_->InsertMemo("alt");
    vz_->ReloadLocate("");
    undo_.Clear();
    SharedSlots().Export = [this] { return &export_; };
  }
  // The slot goes first because its lambda points into this fixture, and vz_ goes before the base
  // class takes down the database it works on.
  void TearDown() override {
    SharedSlots().Export = nullptr;
    vz_.reset();
    OrdersDbTest::TearDown();
  }
  std::string Snap() { return Snapshot(vz_->Transaction(), "v1"); }
  // Searches the lines the module has loaded; an unknown line gives an empty ID instead of a
  // failure.
  std::string ArtOf(const TUID& line) {
    for (const auto& z : vz_->Zeilen())
      if (z.ID == line) return z.ART_ID;
    return {};
  }
  // The operation changes the document; one undo step puts it back exactly.
  void ExpectUndoRestores(const std::string& name, const std::function<void()>& op) {
    SCOPED_TRACE(name);
    const std::string before = Snap();
    // The step count is taken afresh for each operation, so steps left by earlier calls do not
    // matter.
    const std::size_t steps = undo_.Transactions.size();
    op();
    // This ASSERT leaves only the helper, and it keeps back() below from running on an empty list.
    ASSERT_EQ(undo_.Transactions.size(), steps + 1) << "one undo step";
    EXPECT_EQ(undo_.Transactions.back()->Name, name);
    // Without this check an operation that does nothing would pass, since before and after would
    // match anyway.
    EXPECT_NE(Snap(), before) << "the operation changed nothing";
    undo_.Undo();
    const std::string after = Snap();
    EXPECT_EQ(Diff(before, after), "");
  }
  // The rows that differ, before and after.
  static std::string Diff(const std::string& a, const std::string& b) {
    // A row is taken once its newline is found.
    auto lines = [](const std::string& s) {
      std::vector<std::string> v;
      std::size_t p = 0, q;
      while ((q = s.find('\n', p)) != std::string::npos) {
        v.push_back(s.substr(p, q - p));
        p = q + 1;
      }
      return v;
    };
    const auto la = lines(a), lb = lines(b);
    std::string out;
    // Rows are paired by index, so one missing row shifts all later ones: a, b, c against a, c
    // reports b/c and then c against nothing.
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
      const std::string x = i < la.size() ? la[i] : "", y = i < lb.size() ? lb[i] : "";
      if (x != y) out += "- " + x + "\n+ " + y + "\n";
    }
    return out;
  }
  TRecordingDialogs dialogs_;
  TRecordingFrame frame_;
  TRecordingExport export_;
  TUndo undo_;
  // Declared after the dialogs, frame and undo list it is given, so it is also destroyed before
  // them.
  std::unique_ptr<TDMVZ> vz_;
  TUID l1_, l2_, l3_, titel_, memo_;
};

// The operations run one after another on the same document. Each starts from the state the
// previous undo restored, plus the changes made between the checks.
TEST_F(VZUndoTest, EveryLineOperationIsUndoneExactly) {
  ExpectUndoRestores("Position verschieben", [&] { vz_->MoveVorgangszeile(l1_, -1, 4, true); });
  ExpectUndoRestores("Position verschieben", [&] { vz_->MoveVorgangszeile(memo_, -1, 1, true); });
  // l3 is already alternative: undo gives back each line its own old value
  vz_->SetAlternativ({l3_}, true, false, "");
  ExpectUndoRestores("Position Alternativ", [&] { vz_->SetAlternativ({l1_, l3_, titel_}, true, true, ""); });
  // The undo just before left l3 alternative, so clearing the flag has something to change.
  ExpectUndoRestores("Position Alternativ", [&] { vz_->SetAlternativ({l1_, l3_}, false, true, ""); });
  ExpectUndoRestores("Position Optional", [&] { vz_->SetOptional({l1_, l2_}, true, true, ""); });
  {
    // One article is marked beforehand, so the two start with different values and an undo that
    // wrote one value to both would show up in the comparison.
    const std::string a1 = ArtOf(l1_), a3 = ArtOf(l3_);
    vz_->SetSonderanfertigung({TUID(a3)}, true, false, "", "");
    ExpectUndoRestores("Position Sonderanfertigung",
                       [&] { vz_->SetSonderanfertigung({TUID(a1), TUID(a3)}, true, true, l1_, ""); });
  }
  dialogs_.Input = "Neuer Titel";
  // The edit action takes no line argument, so the line has to be located first.
  vz_->Locate(titel_);
  ExpectUndoRestores("Titel bearbeiten", [&] { vz_->A_VZ_EditExecute(); });
  dialogs_.Text = "neuer Text";
  vz_->Locate(memo_);
  ExpectUndoRestores("Memo bearbeiten", [&] { vz_->A_VZ_EditExecute(); });
  dialogs_.Input = "Zwischensumme 1";
  ExpectUndoRestores("Zwischensumme einfügen", [&] { vz_->InsertSummeMitDialog("", 2); });
  dialogs_.Artikel = "a3";
  ExpectUndoRestores("Artikel einfügen", [&] { vz_->InsertArtikelAusStamm("", 1); });
  dialogs_.Faktura = 0;
  ExpectUndoRestores("Faktura zuweisen", [&] { vz_->FakturaZuweisen(77, {1, 2, 3}); });
  EXPECT_EQ(frame_.Labels.back(), (std::pair<std::int32_t, std::string>{77, ""}));
  // Graphic 55 now sits on l2 while 404 belongs to no line, so the detach has one match and one
  // miss and must still give a single step.
  vz_->GrafikZuweisen(55, l2_, ArtOf(l2_), db::TBytes{9, 9});
  vz_->ReloadLocate("");
  ExpectUndoRestores("Faktura abtrennen", [&] { vz_->FakturaAbtrennen({55, 404}); });
}

TEST_F(VZUndoTest, CalculationValuesComeBackAfterThe32BitRoundTrip) {
  const TUIDArray arts{TUID(ArtOf(l1_)), TUID(ArtOf(l2_))};
  // 33.33 has no exact binary form. The snapshot is taken after this first store, so the
  // comparison is about reading the stored values into floats and writing them back unchanged.
  vz_->SetKalkulationswerte({{arts[0], "EK_PREIS", 7.5f, 19, 7.5f, 1, 2, 3, 7},
                             {arts[1], "LISTEN_PREIS", 0, 33.33f, 12.5f, 0, 0, 0, 19}});
  const std::string before = Snap();
  auto r = std::make_unique<TUndoVZMultiKalk>(*vz_);
  // The old values must be collected before the second SetKalkulationswerte call overwrites them;
  // the undo item is built by hand here.
  for (const auto& w : vz_->GetKalkulationswerte(arts)) r->Add(w);
  undo_.BeginTransaction("Kalkulation");
  undo_.AddItem(2, 0, std::move(r));
  undo_.EndTransaction();
  vz_->SetKalkulationswerte({{arts[0], "ZUSCHLAG_PREIS", 1, 2, 3, 4, 5, 6, 16},
                             {arts[1], "EK_PREIS", 1, 2, 3, 4, 5, 6, 16}});
  EXPECT_NE(Snap(), before);
  undo_.Undo();
  EXPECT_EQ(Snap(), before);
  EXPECT_EQ(Q("select count(*) from T_ART where PROZ_MWST = 7.5"), "0") << "nothing committed";
}

TEST_F(VZUndoTest, UndoOfInsertDeletesOnlyTheRecordedLines) {
  dialogs_.Input = "Summe";
  const TUID s = vz_->InsertSummeMitDialog("", 0);
  // This title is added after the recorded sum line. It has to survive the undo, so the deletion
  // must go by recorded IDs and not by everything added since.
  const TUID later = vz_->InsertTitel("später");
  undo_.Undo();
  vz_->ReloadLocate("");
  EXPECT_FALSE(vz_->Locate(s));
  EXPECT_TRUE(vz_->Locate(later));
}

TEST_F(VZUndoTest, ArticleEditsAndDeletionsGoThroughTheOrderExchange) {
  // deleted lines come back as new lines (mode 1), edited ones in place (mode 0)
  auto del = std::make_unique<TUndoVZ>(*vz_);
  del->DeletedLines = db::TBytes{'x'};
  undo_.BeginTransaction("Löschen");
  undo_.AddItem(3, 0, std::move(del));
  undo_.EndTransaction();
  auto edit = std::make_unique<TUndoVZ>(*vz_);
  edit->EditedLines = db::TBytes{'y'};
  undo_.BeginTransaction("Artikel bearbeiten");
  undo_.AddItem(2, 0, std::move(edit));
  undo_.EndTransaction();
  // Steps come back last in, first out: the edit was added second, so its import with mode 0 is
  // recorded before the deletion's mode 1.
  undo_.Undo();
  undo_.Undo();
  EXPECT_EQ(export_.Calls, (std::vector<std::string>{"import 0 y", "import 1 x"}));
  // another receiver class as data: nothing happens
  TUndoVZ r(*vz_);
  // With a line recorded in r, a receiver that ignored the class of its data would have something
  // to act on.
  r.VZIDs = {l1_};
  TUndoVZAlternativ other(*vz_);
  const std::string before = Snap();
  r.Undo(1, 0, &other);
  other.Undo(2, 0, &r);
  EXPECT_EQ(Snap(), before);
}

TEST_F(VZUndoTest, CopyPasteAndFilesGoThroughTheOrderExchange) {
  db::TBytes block;
  TVZGrafikIDArray ids;
  EXPECT_FALSE(vz_->PasteFromZwischenablage(block, ids)) << "an empty copy buffer pastes nothing";
  vz_->CopyToZwischenablage({l1_, l2_}, nullptr);
  EXPECT_TRUE(vz_->HasZwischenablage());
  EXPECT_TRUE(vz_->PasteFromZwischenablage(block, ids));
  EXPECT_TRUE(vz_->PasteFromZwischenablage(block, ids)) << "the buffer keeps its lines";
  vz_->GrafikZuweisen(5, l2_, ArtOf(l2_), std::nullopt);
  vz_->ReloadLocate("");
  vz_->ExportToFile("/tmp/x.qvz", {5, 6}, nullptr);
  vz_->ImportFromFile("/tmp/x.qvz", ids);
  // The list starts with the export, so the paste from the empty buffer never reached the
  // exchange. Both later pastes carry the same block.
  EXPECT_EQ(export_.Calls, (std::vector<std::string>{"export v1 " + l1_.str() + " " + l2_.str(),
                                                     "import 1 export v1 " + l1_.str() + " " + l2_.str(),
                                                     "import 1 export v1 " + l1_.str() + " " + l2_.str(),
                                                     "export file /tmp/x.qvz 2", "import file 1 /tmp/x.qvz"}));
}

// No line has graphic 404. The transaction must not stay open either, or the next operation would
// be recorded into it.
TEST_F(VZUndoTest, DetachingWithoutAMatchingLineLeavesNoStep) {
  vz_->FakturaAbtrennen({404});
  EXPECT_TRUE(undo_.Transactions.empty());
  EXPECT_FALSE(undo_.InTransaction());
}

}  // namespace
