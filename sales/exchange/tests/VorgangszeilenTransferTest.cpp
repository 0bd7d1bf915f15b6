// Transferred lines read back into an order: paste under new keys, undo in
// place, the block stream, the editor's transaction, and transfer files
// told apart by their magic.
#include <gtest/gtest.h>

#include "ExchangeTestSupport.h"
#include "Undo.h"
#include "UnitDMVZ.h"

namespace kelmoria {
namespace {

using testsupport::Exec;

// The article dialog changes the article copy in the editor's transaction.
struct TEditingDialogs : testsupport::TRecordingDialogs {
  // Writes through the transaction it is handed and leaves it open, so the change stays part of
  // the editor's work and can be undone there. It returns the same key, so the line goes on
  // pointing at its own article copy.
  std::string ArtikelBearbeiten(const std::string& artikelID, const std::string&, db::TTransaction& t) override {
    t.Database()->ExecuteImmediate("update T_ART set KURZTEXT='geändert', PREIS_LISTE=1 where ID='" + artikelID + "'",
                                   &t);
    return artikelID;
  }
};

// The members work on one running transaction t_ over the base fixture's tenant, so pasted rows
// can be queried before anything is committed. Order v1 starts with five lines, and the counts in
// the tests build on that.
class VorgangszeilenTransferTest : public testsupport::ExchangeDbTest {
 protected:
  void SetUp() override {
    ExchangeDbTest::SetUp();
    RegisterVorgangTabellenImport();
    t_ = std::make_unique<db::TTransaction>(&dm_->IBDatabase1);
    t_->Start();
  }
  // The transaction refers to the database of dm_ and has to go before the base class tears that
  // down. The importer registry and the export slot are global, so they are emptied here to keep
  // them from reaching the next test.
  void TearDown() override {
    t_.reset();
    VorgangTabellenImport() = {};
    SharedSlots().Export = nullptr;
    ExchangeDbTest::TearDown();
  }
  IVorgangExport& Ex() { return *SharedSlots().Export(); }
  // The lines come from order v1 whichever order they are pasted into later. A null block means
  // that the document carries no block.
  db::TBytes Copy(const TUIDArray& ids, const db::TBytes* block = nullptr) {
    db::TBytes xml;
    Ex().ExportVorgangszeilenToStream(*t_, xml, block, ids, "v1");
    return xml;
  }
  // without the blanks of the CHAR columns
  std::vector<std::string> Q(const std::string& sql) {
    // Expects columns joined by "|". Each pass removes one blank in front of a separator until
    // none is left, so "v1  |x " becomes "v1|x". Blanks that really end a text are lost as well.
    std::vector<std::string> rows = testsupport::QueryRows(*t_, sql);
    for (std::string& r : rows) {
      while (r.find(" |") != std::string::npos) r.erase(r.find(" |"), 1);
      // The last column has no separator after it, so its padding is taken off separately.
      if (!r.empty() && r.back() == ' ') r.pop_back();
    }
    return rows;
  }
  // Held by pointer so that a test can end it early, as the editor test does before the editor
  // opens its own.
  std::unique_ptr<db::TTransaction> t_;
};

TEST_F(VorgangszeilenTransferTest, PasteAddsNewLinesAfterTheLastEveryTime) {
  // The zero byte and 0xFF would expose a path that treats the block as text and stops early or
  // recodes it.
  const db::TBytes block = {'B', 'L', 0, 0xFF};
  const db::TBytes xml = Copy({TUID("vz1"), TUID("vz3")}, &block);
  // The same document goes in twice. In the second round the keys of the file and those of the
  // first paste are both taken, so each round has to make new ones.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    TVZGrafikIDArray ids;
    EXPECT_EQ(Ex().ImportVorgangszeilen(*t_, 1, ids, xml, "v1"), block);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0].VZID, TUID("vz1")) << "the originals hold the file's keys";
    EXPECT_EQ(ids[0].GrafikID, 77);
    EXPECT_EQ(ids[1].GrafikID, 0);
    const std::string a = ids[0].VZID.str(), m = ids[1].VZID.str();
    // The order ends at position 5, so round 1 gives 4+2=6 and 5+2=7, and round 2 gives 8 and 9.
    EXPECT_EQ(Q("select P_POS_ORDER from T_VORGANGSZEILEN where ID in ('" + a + "', '" + m + "') order by 1"),
              (std::vector<std::string>{std::to_string(4 + 2 * round), std::to_string(5 + 2 * round)}));
    // the article copy under a new key, without its origin; the text of this order and line
    EXPECT_EQ(Q("select a.ID <> 'art-l1', a.VORGANGZEILE_ID, a.URSPRUNG, a.KURZTEXT from T_VORGANGSZEILEN vz join "
                "T_ART a on a.ID = vz.ART_ID where vz.ID='" + a + "'"),
              std::vector<std::string>{"true|" + a + "|<null>|Größe L"});
    // Excluding t-line makes the row appear only if the memo got a text record of its own. A line
    // still sharing the original's text would return nothing.
    EXPECT_EQ(Q("select t.VORGANG_ID, t.VORGANGZEILE_ID, t.KURZTEXT from T_VORGANGSZEILEN vz join T_TXT t on t.ID = "
                "vz.TXT_NR where vz.ID='" + m + "' and t.ID <> 't-line'"),
              std::vector<std::string>{"v1|" + m + "|Memo"});
    // The conditions hang on the article's key, so they have to be copied to the new article along
    // with it.
    EXPECT_EQ(Q("select count(*) from T_ART_KONDITIONEN where ART_ID in (select ART_ID from T_VORGANGSZEILEN where "
                "ID='" + a + "')"),
              std::vector<std::string>{"2"});
  }
  // Five lines at the start plus two rounds of two lines.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), std::vector<std::string>{"9"});
  // the condition procedure gave the order a condition for the supplier it lacked, once
  EXPECT_EQ(Q("select count(*) from T_VORGANG_KONDITIONEN where VORGANG_ID='v1' and ADR_ID='lief3'"),
            std::vector<std::string>{"1"});
}

TEST_F(VorgangszeilenTransferTest, PasteIntoAnotherOrderGivesItTheLinesAndTexts) {
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV) values ('v3', "
                 "'p1', -1, 'AN-3', 'ANDERS', 'N')"});
  // The order v3 is inserted outside t_. A transaction that began earlier may not see it,
  // depending on its isolation, so a new one is started.
  t_->Commit();
  t_->Start();
  TVZGrafikIDArray ids;
  Ex().ImportVorgangszeilen(*t_, 1, ids, Copy({TUID("vz3"), TUID("vz2")}), "v3");
  ASSERT_EQ(ids.size(), 2u);
  // The positions begin at 1 in an order without lines and follow the sequence of the copy: vz3
  // with its memo first, then vz2, which has no text. The text record must name v3, not the order
  // it was copied from.
  EXPECT_EQ(Q("select vz.P_POS_ORDER, t.VORGANG_ID from T_VORGANGSZEILEN vz left join T_TXT t on t.ID = vz.TXT_NR "
              "where vz.VORGANG_ID='v3' order by vz.P_POS_ORDER"),
            (std::vector<std::string>{"1|v3", "2|<null>"}));
  EXPECT_EQ(Q("select ID from T_VORGANGSZEILEN where ID='" + ids[0].VZID.str() + "'"),
            std::vector<std::string>{ids[0].VZID.str()});
  EXPECT_EQ(Q("select count(*) from T_VORGANG_MWST where VORGANG_ID='v3' and MWST=7"), std::vector<std::string>{"1"})
      << "the order's VAT rows follow its new lines";
}

TEST_F(VorgangszeilenTransferTest, DocumentsWithoutLinesAndATransactionNotRunning) {
  TVZGrafikIDArray ids;
  // A well-formed document that holds neither lines nor a block is no error: the result is an
  // empty block and no keys.
  const std::string versionOnly = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sales_qvo><VERSION>1</VERSION></sales_qvo>";
  EXPECT_TRUE(Ex().ImportVorgangszeilen(*t_, 1, ids, db::TBytes(versionOnly.begin(), versionOnly.end()), "v1").empty());
  EXPECT_TRUE(ids.empty());
  const db::TBytes block = {1, 2, 3};
  EXPECT_EQ(Ex().ImportVorgangszeilen(*t_, 1, ids, Copy({}, &block), "v1"), block) << "a block alone";
  EXPECT_TRUE(ids.empty());
  // Copied while t_ is still running, because the export reads through it. The import below then
  // gets a transaction that was never started.
  const db::TBytes xml = Copy({TUID("vz2")});
  t_->Commit();
  db::TTransaction idle(&dm_->IBDatabase1);
  // Given an idle transaction, the import runs one itself and leaves it inactive again. The ids
  // are still filled, though their rows no longer exist, so a caller who wants to keep the lines
  // must start the transaction first.
  Ex().ImportVorgangszeilen(idle, 1, ids, xml, "v1");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_FALSE(idle.Active());
  t_->Start();
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where ID='" + ids[0].VZID.str() + "'"),
            std::vector<std::string>{"0"})
      << "its own transaction was rolled back";
}

TEST_F(VorgangszeilenTransferTest, TransferFilesAreReadOnceByTheirMagic) {
  const std::string file = File("zeilen.qvz");
  Ex().ExportVorgangszeilenToFile(*t_, file, nullptr, {TUID("vz2")}, "v1");
  const db::TBytes xml = Copy({TUID("vz2")});
  const std::string plain = File("zeilen.xml");
  {
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
  }
  // The same call reads both files without being told the format. Each adds one line, which takes
  // the order from five to seven.
  for (const std::string& name : {file, plain}) {
    TVZGrafikIDArray ids;
    Ex().ImportVorgangszeilenFromFile(*t_, 1, ids, name, "v1");
    EXPECT_EQ(ids.size(), 1u) << name;
  }
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), std::vector<std::string>{"7"});
  // a compressed file whose second line is bad fails with that line's error
  const db::TBytes both = Copy({TUID("vz2"), TUID("vz1")});
  std::string two(both.begin(), both.end());
  // Finds the last discount in the text. The 8 is the length of the opening tag, so the position
  // lies on the first character of the value, and the replacement covers just what stands before
  // the closing tag.
  const std::size_t at = two.rfind("<RABATT>") + 8;
  two.replace(at, two.find("</RABATT>", at) - at, "viel");
  const std::string bad = File("kaputt.qvz");
  {
    const std::string packed = CompressExchangeText(two);
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fwrite(packed.data(), 1, packed.size(), f);
    std::fclose(f);
  }
  TVZGrafikIDArray ids;
  try {
    Ex().ImportVorgangszeilenFromFile(*t_, 1, ids, bad, "v1");
    ADD_FAILURE() << "imported";
  } catch (const std::exception& e) {
    // The exact text matters: had the reader tried the packed bytes again as plain XML, a
    // different error would arrive here.
    EXPECT_EQ(std::string(e.what()), "Der Wert \"viel\" im Feld RABATT ist keine gültige Zahl.");
  }
  // Eight would mean that the good line before the bad one had stayed. The two earlier pastes in
  // the same transaction survive, so only the failed import is taken back.
  EXPECT_EQ(Q("select count(*) from T_VORGANGSZEILEN where VORGANG_ID='v1'"), std::vector<std::string>{"7"})
      << "one run, and what it wrote before the bad line is undone in the editor's transaction";
  EXPECT_EQ(Q("select count(*) from T_ART where VORGANGZEILE_ID in (select ID from T_VORGANGSZEILEN where "
              "VORGANG_ID='v1')"),
            std::vector<std::string>{"4"});
}

TEST_F(VorgangszeilenTransferTest, TheEditorPastesAndUndoesThroughTheExchange) {
  // The editor works in its own transaction, so the fixture's is ended first.
  t_.reset();
  TEditingDialogs dialogs;
  TUndo undo;
  // The dialogs and the undo list are passed by address. Declared before the editor, they are
  // destroyed after it.
  TDMVZ vz(*dm_, &dialogs);
  vz.Init("v1", &undo);
  vz.Open();
  // Reads through the editor's own transaction, so uncommitted changes show. Sorting by key keeps
  // the text comparable, and "-" keeps null apart from an empty value.
  auto state = [&] {
    std::string r;
    db::TStatement q(&vz.Transaction(), "select vz.ID, vz.MENGE, vz.P_POS_ORDER, a.ID, a.KURZTEXT, a.PREIS_LISTE from "
                                         "T_VORGANGSZEILEN vz left join T_ART a on a.ID = vz.ART_ID where "
                                         "vz.VORGANG_ID='v1' order by vz.ID");
    for (bool row = q.Open(); row; row = q.Fetch())
      for (std::size_t i = 0; i < q.FieldCount(); ++i) r += (q.Field(i).IsNull() ? "-" : q.Field(i).AsString()) + ";";
    return r;
  };
  const std::string before = state();
  vz.ReloadLocate("vz1");
  vz.A_VZ_Edit_Artikel();
  // Without this check the comparison after the undo would also pass if the edit had done nothing.
  EXPECT_NE(state(), before);
  undo.Undo();
  EXPECT_EQ(state(), before) << "the line and its article back in place under their keys";

  vz.CopyToZwischenablage({TUID("vz1"), TUID("vz2")}, nullptr);
  db::TBytes block;
  TVZGrafikIDArray ids;
  ASSERT_TRUE(vz.PasteFromZwischenablage(block, ids));
  ASSERT_EQ(ids.size(), 2u);
  std::size_t count = 0;
  for (const auto& z : vz.Zeilen()) count += z.ID == ids[0].VZID || z.ID == ids[1].VZID;
  EXPECT_EQ(count, 2u);
  // Five lines plus the two pasted ones, so the undo before left no extra line behind.
  EXPECT_EQ(vz.Zeilen().size(), 7u);
}

}  // namespace
}  // namespace kelmoria
