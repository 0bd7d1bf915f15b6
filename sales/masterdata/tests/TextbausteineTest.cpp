// Text modules on a real tenant: loading, folders up and down, the copy,
// cut and paste rules, deleting a folder with what is below it, and the
// text written on leaving only when the editor's RTF differs.
#include "MasterdataTestSupport.h"
#include "UnitTextbausteine.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Fixture with a small folder tree: k1 holds k2, k2 holds k3, and k4 stands beside k1 at the top.
// Text t1 lies in k1 and t2 two levels further down in k3, while t9 has a VORGANG_ID instead of a
// KATEGORIE.
class TextbausteineTest : public MasterdataDbTest {
 protected:
  // The base SetUp has to run first, because the rows go into the tenant it prepares. Parents are
  // inserted before their children.
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_, {"insert into T_TXT_KAT (ID, KAT_NAME) values ('k1', 'Angebote')",
                   "insert into T_TXT_KAT (ID, KAT_NAME, PARENT) values ('k2', 'Schluss', 'k1')",
                   "insert into T_TXT_KAT (ID, KAT_NAME, PARENT) values ('k3', 'Tief', 'k2')",
                   "insert into T_TXT_KAT (ID, KAT_NAME) values ('k4', 'Bestellungen')",
                   "insert into T_TXT (ID, KATEGORIE, KURZTEXT, TEXT) values ('t1', 'k1', 'Gruss', '{\\rtf1 Gruss}')",
                   "insert into T_TXT (ID, KATEGORIE, KURZTEXT) values ('t2', 'k3', 'Ganz unten')",
                   "insert into T_TXT (ID, VORGANG_ID, KURZTEXT) values ('t9', 'v1', 'eines Vorgangs')"});
  }
  // Puts a bar behind each caption, so one string comparison checks both the content and the order
  // of the list.
  static std::string Captions(const std::vector<TTxtItem>& items) {
    std::string s;
    for (const auto& i : items) s += i.Caption + "|";
    return s;
  }
  // Gives the first item with this caption, so of two equal captions the upper one is taken. The
  // tests dereference the result at once, so the caption has to be in the list shown at that
  // moment.
  static const TTxtItem* Item(const TTextbausteine& t, const std::string& caption) {
    for (const auto& i : t.Items())
      if (i.Caption == caption) return &i;
    return nullptr;
  }
};

TEST_F(TextbausteineTest, FoldersDownAndUpAndNewFolderLandsWhereShown) {
  TTextbausteine t(*dm_);
  t.Load();
  // Four folders and the two texts t1 and t2 make 6; t9 would be the seventh.
  EXPECT_EQ(t.Objects().size(), 6u) << "a document's text is no text module";
  EXPECT_EQ(Captions(t.Items()), "Angebote|Bestellungen|");
  t.Open(*Item(t, "Angebote"));
  // Inside a folder the way up comes first, then the subfolders, then the texts.
  EXPECT_EQ(Captions(t.Items()), "...|Schluss|Gruss|");
  t.Open(*Item(t, "Schluss"));
  t.Open(*Item(t, "Tief"));
  EXPECT_EQ(Captions(t.Items()), "...|Ganz unten|");
  // One step up from k3 shows the content of k2, not the top level.
  t.Open(*Item(t, "..."));
  EXPECT_EQ(Captions(t.Items()), "...|Tief|");
  t.Open(*Item(t, "..."));
  EXPECT_EQ(Captions(t.Items()), "...|Schluss|Gruss|");
  EXPECT_EQ(t.CurrentFolder()->ID.str(), "k1");
  EXPECT_EQ(t.Edited(), nullptr);
  t.NewFolder("Neu");
  EXPECT_EQ(Q("select PARENT from T_TXT_KAT where KAT_NAME = 'Neu'"), "k1");
  // The new folder is appended behind the text until the list is built again.
  EXPECT_EQ(Captions(t.Items()), "...|Schluss|Gruss|Neu|");
  t.Open(*Item(t, "..."));
  // No current folder means the top level, where folders may be made but texts may not.
  EXPECT_EQ(t.CurrentFolder(), nullptr);
  EXPECT_EQ(t.NewText("ohne Ordner"), nullptr) << "text modules only inside a folder";
  t.NewFolder("Oben");
  EXPECT_EQ(Q("select count(*) from T_TXT_KAT where KAT_NAME = 'Oben' and PARENT is null"), "1");
}

TEST_F(TextbausteineTest, LeavingWritesTheEditorsRtfOnlyWhenItDiffers) {
  TTextbausteine t(*dm_);
  t.Load();
  t.Open(*Item(t, "Angebote"));
  TTxtData* neu = t.NewText("Neu");
  ASSERT_NE(neu, nullptr);
  // The row is written by NewText itself, with TEXT still null; SaveText fills it later.
  EXPECT_EQ(Q("select count(*) from T_TXT where ID = '" + std::string(neu->ID) + "' and TEXT is null and "
              "KATEGORIE = 'k1'"),
            "1");
  // Opening a text makes it the edited one instead of changing the folder.
  t.Open(*Item(t, "Neu"));
  ASSERT_EQ(t.Edited(), neu);
  const std::string empty = "{\\rtf1 leer\\par}";
  EXPECT_TRUE(t.SaveText(empty)) << "the empty editor's RTF differs from no text";
  EXPECT_EQ(Q("select TEXT from T_TXT where ID = '" + std::string(neu->ID) + "'"), empty);
  EXPECT_FALSE(t.SaveText(empty)) << "unchanged: nothing written";
  t.Open(*Item(t, "Schluss"));
  EXPECT_FALSE(t.SaveText("{\\rtf1 x}")) << "a folder has no text";
}

TEST_F(TextbausteineTest, CopyCutAndPaste) {
  TTextbausteine t(*dm_);
  t.Load();
  // copying a folder is refused and changes nothing
  EXPECT_FALSE(t.Copy(Item(t, "Angebote")->Data));
  EXPECT_EQ(t.CopiedItem(), nullptr);
  // a copy pasted with a text module selected lands in the current folder
  t.Open(*Item(t, "Angebote"));
  ASSERT_TRUE(t.Copy(Item(t, "Gruss")->Data));
  EXPECT_EQ(t.Paste(Item(t, "Gruss")), TTextbausteine::TPaste::Done);
  // The original and its copy make 2, and the copy carries the text along.
  EXPECT_EQ(Q("select count(*) from T_TXT where KURZTEXT = 'Gruss' and KATEGORIE = 'k1' and TEXT = '{\\rtf1 Gruss}'"),
            "2");
  // onto a selected folder, which is shown then, and onto "..." meaning the folder shown
  EXPECT_EQ(t.Paste(Item(t, "Schluss")), TTextbausteine::TPaste::Done);
  EXPECT_EQ(Q("select count(*) from T_TXT where KURZTEXT = 'Gruss' and KATEGORIE = 'k2'"), "1");
  EXPECT_EQ(t.CurrentFolder()->ID.str(), "k2");
  // The copy is still held after a paste, so the same text can be pasted again.
  EXPECT_EQ(t.Paste(Item(t, "...")), TTextbausteine::TPaste::Done);
  EXPECT_EQ(Q("select count(*) from T_TXT where KURZTEXT = 'Gruss' and KATEGORIE = 'k2'"), "2");
  // at the top level a text module has nowhere to go
  t.Open(*Item(t, "..."));
  // Two steps up, from k2 over k1 to the top level.
  t.Open(*Item(t, "..."));
  EXPECT_EQ(t.Paste(nullptr), TTextbausteine::TPaste::NeedsFolder);

  // cutting a folder moves it with everything below it
  t.Open(*Item(t, "Angebote"));
  t.Cut(Item(t, "Schluss")->Data);
  EXPECT_EQ(t.CopiedItem(), nullptr) << "cutting forgets the copy";
  // A cut folder leaves the list at once, before it is pasted anywhere.
  EXPECT_EQ(Captions(t.Items()), "...|Gruss|Gruss|");
  t.Open(*Item(t, "..."));
  EXPECT_EQ(t.Paste(Item(t, "Bestellungen")), TTextbausteine::TPaste::Done);
  // Only k2 needs a new PARENT; k3 still points to k2 and so moves along.
  EXPECT_EQ(Q("select PARENT from T_TXT_KAT where ID = 'k2'"), "k4");
  EXPECT_EQ(Captions(t.Items()), "...|Schluss|");
  // Unlike a copy, a cut item is used up by the paste.
  EXPECT_EQ(t.CutItem(), nullptr);
  // a cut folder may go to the top level, a cut text module may not
  t.Cut(Item(t, "Schluss")->Data);
  t.Open(*Item(t, "..."));
  EXPECT_EQ(t.Paste(nullptr), TTextbausteine::TPaste::Done);
  EXPECT_EQ(Q("select count(*) from T_TXT_KAT where ID = 'k2' and PARENT is null"), "1");
  t.Open(*Item(t, "Angebote"));
  // Two modules are called "Gruss" here; the first of them is cut.
  t.Cut(Item(t, "Gruss")->Data);
  t.Open(*Item(t, "..."));
  EXPECT_EQ(t.Paste(nullptr), TTextbausteine::TPaste::NeedsFolder);
  EXPECT_NE(t.CutItem(), nullptr) << "the cut module waits for a folder";
}

TEST_F(TextbausteineTest, DeletingAFolderTakesItsSubFoldersAndTexts) {
  TTextbausteine t(*dm_);
  t.Load();
  t.Open(*Item(t, "Angebote"));
  t.Rename(Item(t, "Gruss")->Data, "Gruß");
  EXPECT_EQ(Q("select KURZTEXT from T_TXT where ID = 't1'"), "Gruß");
  EXPECT_EQ(Captions(t.Items()), "...|Schluss|Gruß|");
  t.Rename(Item(t, "Schluss")->Data, "");
  EXPECT_EQ(Q("select KAT_NAME from T_TXT_KAT where ID = 'k2'"), "Schluss") << "an empty name is ignored";
  // Removes k2, its subfolder k3 and t2 inside k3, so the deletion has to reach down more than one
  // level.
  t.Delete(Item(t, "Schluss")->Data);
  EXPECT_EQ(Captions(t.Items()), "...|Gruß|");
  // k1 and k4 remain of the four folders.
  EXPECT_EQ(Q("select count(*) from T_TXT_KAT"), "2");
  EXPECT_EQ(Q("select count(*) from T_TXT where ID = 't2'"), "0");
  t.Delete(Item(t, "Gruß")->Data);
  EXPECT_EQ(Q("select count(*) from T_TXT"), "1") << "only the document's text is left";
  t.Open(*Item(t, "..."));
  t.Delete(Item(t, "Angebote")->Data);
  EXPECT_EQ(Captions(t.Items()), "Bestellungen|");
}

}  // namespace
