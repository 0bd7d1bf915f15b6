// The text-module window on a real tenant and the rich-text frame: the
// text written on leaving only when it changed, "Verwerfen", the texts
// callers take, a stored text that cannot be read, and the format bar.
#include <QApplication>
#include <QBuffer>
#include <QLocale>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>

#include "ActionTableChecks.h"
#include "MasterdataTestSupport.h"
#include "Rtf.h"
#include "UnitFormText.h"
#include "UnitFrameRichEdit.h"
#include "UnitRichEdit.h"
#include "UnitSalesShellHooks.h"
#include "SalesCoreUiSlots.h"

using namespace kelmoria;

namespace {

// The tests drive the text-module window over one folder and three modules: one readable, one with
// broken RTF, one without a text. Select and Open work the window's list as a user would, and Text
// reads the stored column, so a check can set what the window shows against what the database
// holds. Leaving a module is what writes it, so the order of the Open calls is part of each test.
// The rich-text tests further down need no tenant and build their widgets directly.
class FormTextTest : public testsupport::MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    // The quote is doubled for SQL: \''fc in the statement is stored as \'fc, which RTF reads as
    // "ü"; in the same way \'df is "ß". 't2' opens two groups and closes neither, and 't3' leaves
    // TEXT null.
    testsupport::Exec(tenant_, {"insert into T_TXT_KAT (ID, KAT_NAME) values ('k1', 'Angebote')",
                   "insert into T_TXT (ID, KATEGORIE, KURZTEXT, TEXT) values ('t1', 'k1', 'Gruss', "
                   "'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 Mit freundlichen Gr\\''fc\\''dfen\\par}')",
                   "insert into T_TXT (ID, KATEGORIE, KURZTEXT, TEXT) values ('t2', 'k1', 'Kaputt', '{\\rtf1 {\\b "
                   "offen')",
                   "insert into T_TXT (ID, KATEGORIE, KURZTEXT) values ('t3', 'k1', 'Leer')"});
  }
  // Only makes the entry current, without opening it. The exact match keeps a caption from hitting
  // a longer one. A failed ASSERT leaves this helper alone and the calling test runs on, with the
  // former entry still current.
  static void Select(TFormText& f, const QString& caption) {
    const auto found = f.ListView1->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    f.ListView1->setCurrentItem(found.first());
  }
  // Opening a folder lists what is in it, so a module is reached by opening "Angebote" first and
  // then its own caption.
  static void Open(TFormText& f, const QString& caption) {
    Select(f, caption);
    f.OpenSelected();
  }
  std::string Text(const std::string& id) { return Q("select TEXT from T_TXT where ID = '" + id + "'"); }
};

TEST_F(FormTextTest, EditedTextIsWrittenOnLeavingOnlyWhenChanged) {
  TFormText f(*dm_, nullptr);
  f.LoadTexte();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Textbausteine"));
  // The window is never shown here, so isVisible() would be false for every child; isVisibleTo
  // asks whether the panel would show along with its window.
  EXPECT_TRUE(f.Panel1->isVisibleTo(&f)) << "modal use offers \"Übernehmen\"";
  EXPECT_FALSE(f.FrameRichEdit1->isEnabled());
  Open(f, "Angebote");
  Open(f, "Gruss");
  EXPECT_TRUE(f.FrameRichEdit1->isEnabled());
  EXPECT_TRUE(f.ButtonSaveRichEdit->isEnabled());
  EXPECT_EQ(f.FrameRichEdit1->RichEdit1->toPlainText(), QStringLiteral("Mit freundlichen Grüßen"));
  // the comparison is between RTF texts: a text another program wrote is
  // written again in the editor's RTF, with the same text
  Open(f, "Leer");
  // Read after the first leaving and not taken from SetUp, because that leaving may have changed
  // the RTF. Only this value can be compared byte for byte further down.
  const std::string stored = Text("t1");
  EXPECT_EQ(rtf::RtfToPlainText(stored), "Mit freundlichen Grüßen");
  // the new module had no text: leaving it writes the empty editor's RTF
  Open(f, "Gruss");
  // Two checks, because an RTF text without characters is something other than the null that SetUp
  // left in the column.
  EXPECT_TRUE(rtf::IsRtf(Text("t3")));
  EXPECT_EQ(rtf::RtfToPlainText(Text("t3")), "");
  // a change, then "Verwerfen": nothing is written
  f.FrameRichEdit1->RichEdit1->moveCursor(QTextCursor::End);
  f.FrameRichEdit1->RichEdit1->insertPlainText(" und Dank");
  f.ButtonCancelRichEdit->click();
  EXPECT_EQ(f.FrameRichEdit1->RichEdit1->toPlainText(), QStringLiteral("Mit freundlichen Grüßen"));
  // Saving by the button and leaving for another module are both tried after "Verwerfen". Either
  // would write " und Dank" if the discarded edit still counted as a change.
  f.ButtonSaveRichEdit->click();
  EXPECT_EQ(Text("t1"), stored) << "unchanged since the last write: nothing written";
  Open(f, "Leer");
  EXPECT_EQ(Text("t1"), stored);
  Open(f, "Gruss");
  // a change is kept by "Abbrechen" too
  f.FrameRichEdit1->RichEdit1->moveCursor(QTextCursor::End);
  f.FrameRichEdit1->RichEdit1->insertPlainText(" und Dank");
  // The counterpart to ButtonCancelRichEdit: this button closes the window's work but first writes
  // the open module, so the added words are in the column.
  f.BitBtn2->click();
  EXPECT_EQ(rtf::RtfToPlainText(Text("t1")), "Mit freundlichen Grüßen und Dank");
}

// GetTextID names a module only, so no selection, a folder and the "..." entry all give an empty
// id. SaveTextToStream differs between the first two: without a selection it writes the editor's
// content, which is RTF even when blank, and for a folder it writes nothing.
TEST_F(FormTextTest, WhatCallersTake) {
  TFormText f(*dm_, nullptr);
  f.LoadTexte();
  QBuffer none;
  none.open(QIODevice::ReadWrite);
  f.SaveTextToStream(&none);
  EXPECT_FALSE(none.data().isEmpty()) << "no item selected: the editor's content";
  EXPECT_EQ(f.GetTextID().str(), "");
  Select(f, "Angebote");
  EXPECT_EQ(f.GetTextID().str(), "") << "a folder";
  QBuffer folder;
  folder.open(QIODevice::ReadWrite);
  f.SaveTextToStream(&folder);
  EXPECT_TRUE(folder.data().isEmpty());
  Open(f, "Angebote");
  // This entry appears in the list once a folder is open, and it is no module although it can be
  // selected like one.
  Select(f, "...");
  EXPECT_EQ(f.GetTextID().str(), "");
  Open(f, "Gruss");
  EXPECT_EQ(f.GetTextID().str(), "t1");
  QBuffer text;
  text.open(QIODevice::ReadWrite);
  f.SaveTextToStream(&text);
  EXPECT_EQ(rtf::RtfToPlainText(text.data().toStdString()), "Mit freundlichen Grüßen");
}

TEST_F(FormTextTest, AStoredTextThatCannotBeReadIsNeitherShownNorOverwritten) {
  TFormText f(*dm_, nullptr);
  f.LoadTexte();
  Open(f, "Angebote");
  Select(f, "Kaputt");
  // The error reaches the caller, and the editor stays disabled. If the broken module counted as
  // open all the same, going on to "Gruss" would be a leaving and would write the editor's content
  // over it.
  EXPECT_THROW(f.OpenSelected(), rtf::ERtfError);
  EXPECT_FALSE(f.FrameRichEdit1->isEnabled());
  Open(f, "Gruss");
  EXPECT_EQ(Text("t2"), "{\\rtf1 {\\b offen");
}

TEST_F(FormTextTest, NewModuleNeedsAFolderAndTheWindowIsBehindTheMainAction) {
  TFormText f(*dm_, nullptr);
  f.LoadTexte();
  QString said;
  // Both questions are answered by functions, since a real message box or input box would wait for
  // a user and hold up the test. Ask keeps the last text only, so each check stands right after
  // its trigger.
  f.Ask = [&](const QString& text, TMsgDlgType, TMsgDlgButtons) {
    said = text;
    return int(mrOk);
  };
  f.InputQuery = [](const QString&, QString& value) {
    value = "Neu";
    return true;
  };
  // No folder is open yet, so the module is refused, while a folder may be made at this level and
  // gets a null PARENT.
  f.A_NewTextbaustein->trigger();
  EXPECT_EQ(said, QStringLiteral("Textbausteine können nur innerhalb eines Ordner erstellt werden."));
  f.A_NewFolder->trigger();
  EXPECT_EQ(Q("select count(*) from T_TXT_KAT where KAT_NAME = 'Neu' and PARENT is null"), "1");
  Select(f, "Angebote");
  f.A_Copy->trigger();
  EXPECT_EQ(said, QStringLiteral("Ordner Kopieren nicht implementiert."));

  // The table of views belongs to the whole process. Erasing the entry first proves that
  // RegisterTextbausteine put it there, and erasing it afterwards keeps it from later tests.
  SalesCoreUiSlots().Views.erase("A_Textbausteine");
  RegisterTextbausteine();
  EXPECT_TRUE(SalesCoreUiSlots().Views.count("A_Textbausteine"));
  SalesCoreUiSlots().Views.erase("A_Textbausteine");
}

TEST(FrameRichEditTest, FormatBarActsOnTheSelectionAndFollowsIt) {
  TFrameRichEdit frame;
  frame.SetRichText("Erste Zeile");
  QTextEdit* e = frame.RichEdit1;
  e->selectAll();
  frame.BoldButton->trigger();
  frame.CenterButton->trigger();
  // The colour is picked by its position in the menu, so another order of the entries changes what
  // this triggers.
  frame.ColorMenu->actions().at(9)->trigger();  // Red
  frame.HighlightButton->trigger();
  frame.BulletButton->trigger();
  QTextDocument back;
  // The formats are read from a second document filled from the frame's RTF, so the check covers
  // writing and reading the RTF and not just the editor's own state.
  rtf::ReadRtf(frame.GetRichText(), back);
  const QTextCharFormat f = back.begin().begin().fragment().charFormat();
  EXPECT_EQ(f.fontWeight(), QFont::Bold);
  EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(f.background().color(), frame.MarkerColor());
  // The mask drops the vertical bits, which an alignment value can carry next to the horizontal
  // ones.
  EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_NE(back.begin().textList(), nullptr);
  // the buttons follow the selection
  e->moveCursor(QTextCursor::End);
  frame.UpdateButtons();
  EXPECT_TRUE(frame.BoldButton->isChecked());
  EXPECT_TRUE(frame.CenterButton->isChecked());
  EXPECT_TRUE(frame.HighlightButton->isChecked());
  EXPECT_TRUE(frame.BulletButton->isChecked());
  EXPECT_TRUE(frame.FindButton->isEnabled());
  // Nothing is selected after the move to the end, so the button acts on the format for the next
  // typing. Switching off must remove the brush; a white one would still be a background.
  frame.HighlightButton->trigger();
  EXPECT_EQ(e->currentCharFormat().background().style(), Qt::NoBrush);
  EXPECT_EQ(frame.StandardColors().size(), 17u);
  EXPECT_EQ(frame.StandardColors().back().first, QStringLiteral("Automatisch"));
  // read-only: no bars
  frame.SetReadOnly(true);
  EXPECT_FALSE(frame.ToolBar->isVisibleTo(&frame));
  EXPECT_FALSE(frame.PasteButton->isEnabled());
  // "New" only after the confirmation
  frame.SetReadOnly(false);
  frame.Ask = [](const QString&, TMsgDlgType, TMsgDlgButtons) { return int(mrCancel); };
  frame.NewButton->trigger();
  EXPECT_FALSE(e->toPlainText().isEmpty());
  frame.Ask = [](const QString&, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); };
  frame.NewButton->trigger();
  EXPECT_TRUE(e->toPlainText().isEmpty());
}

// Every state the bars know, walked: no enabled button without a command,
// no key twice; spell checking is not built and stays off.
TEST(FrameRichEditTest, EveryEnabledButtonHasACommand) {
  TFrameRichEdit frame;
  // Two values for each of three conditions give eight states. Selecting all of an empty text
  // selects nothing, so Copy and Cut need both the selection and a text, while Find needs the text
  // alone, read-only or not.
  for (bool readOnly : {false, true})
    for (const char* text : {"", "Zeile"})
      for (bool selected : {false, true}) {
        SCOPED_TRACE(std::string(readOnly ? "read-only, " : "") + "text '" + text + (selected ? "', selected" : "'"));
        frame.SetReadOnly(readOnly);
        frame.SetRichText(text);
        if (selected) frame.RichEdit1->selectAll();
        frame.UpdateButtons();
        EXPECT_EQ(kelmoria::testing::ActionTableFaults(frame.Actions(), frame), std::vector<std::string>{});
        EXPECT_EQ(frame.CopyButton->isEnabled(), selected && *text);
        EXPECT_EQ(frame.CutButton->isEnabled(), selected && *text && !readOnly);
        EXPECT_EQ(frame.FindButton->isEnabled(), bool(*text));
      }
  EXPECT_FALSE(frame.SpellButton->isEnabled());
  EXPECT_FALSE(frame.Actions().Row("SpellButton")->Handler);
}

// A file that cannot be read or written is told in a message; the text
// stays as it was and the window stays open.
TEST(FrameRichEditTest, AFileThatCannotBeOpenedIsToldAndTheTextStays) {
  TFrameRichEdit frame;
  frame.SetRichText("bleibt");
  std::vector<QString> told;
  frame.Ask = [&](const QString& t, TMsgDlgType, TMsgDlgButtons) {
    told.push_back(t);
    return int(mrYes);
  };
  const QString missing = QStringLiteral("/nicht/da/brief.rtf");
  // The folder is missing as well as the file, so saving fails too; with just the file missing,
  // saving would create it. The same path serves both buttons, and the messages come in the order
  // of the triggers.
  frame.AskFileName = [&](bool, int&) { return missing; };
  frame.LoadButton1->trigger();
  frame.SaveAsButton->trigger();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], QStringLiteral("Die Datei kann nicht geöffnet werden: ") + missing);
  EXPECT_EQ(told[1], QStringLiteral("Die Datei kann nicht geschrieben werden: ") + missing);
  EXPECT_EQ(frame.RichEdit1->toPlainText(), QStringLiteral("bleibt"));
}

// A document whose default font is given in pixels has no point size:
// the size box shows the size it is drawn in, never "-1".
TEST(FrameRichEditTest, TheSizeBoxNeverShowsMinusOne) {
  TFrameRichEdit frame;
  QFont pixel = frame.RichEdit1->document()->defaultFont();
  // Qt reports -1 as the point size of a font set in pixels, which is the number that must not
  // reach the box.
  pixel.setPixelSize(16);
  frame.RichEdit1->document()->setDefaultFont(pixel);
  frame.SetRichText("Text");
  frame.RichEdit1->moveCursor(QTextCursor::End);
  frame.UpdateButtons();
  const QString size = frame.FontSizeCombo->currentText();
  EXPECT_FALSE(size.startsWith('-')) << size.toStdString();
  EXPECT_GT(QLocale().toDouble(size), 0) << size.toStdString();
}

// The size box speaks the user's decimal mark both ways.
TEST(FrameRichEditTest, TheSizeBoxUsesTheUsersDecimalMark) {
  // The default locale holds for the whole process, so it is kept here and put back after the last
  // case. The EXPECT checks do not leave the test early, so a failed case still reaches that line.
  const QLocale before;
  // Each case goes both ways: the document's size "shown" must appear as "text", then "typed" must
  // set the size "set". In German 8.5 shows as "8,5" and "10,5" sets 10.5; "9.5" must give 9.5
  // there and not 95, although the point is the German thousands mark.
  struct {
    QLocale::Language language;
    double shown;
    const char* text, *typed;
    double set;
  } cases[] = {
      {QLocale::German, 8.5, "8,5", "10,5", 10.5},
      {QLocale::German, 12, "12", "9.5", 9.5},  // a point is taken as well
      {QLocale::English, 8.5, "8.5", "10.5", 10.5},
  };
  for (const auto& c : cases) {
    // Set before the frame is built, so the frame finds the case's locale from its constructor on.
    QLocale::setDefault(QLocale(c.language));
    TFrameRichEdit frame;
    QFont font = frame.RichEdit1->document()->defaultFont();
    font.setPointSizeF(c.shown);
    frame.RichEdit1->document()->setDefaultFont(font);
    frame.SetRichText("Text");
    frame.RichEdit1->selectAll();
    frame.UpdateButtons();
    EXPECT_EQ(frame.FontSizeCombo->currentText(), QString::fromLatin1(c.text)) << c.text;
    frame.FontSizeCombo->setEditText(QString::fromLatin1(c.typed));
    // setEditText changes the text without this signal, which a combo box sends only for a user's
    // choice, so the test sends it itself.
    emit frame.FontSizeCombo->textActivated(frame.FontSizeCombo->currentText());
    EXPECT_DOUBLE_EQ(frame.RichEdit1->textCursor().charFormat().fontPointSize(), c.set) << c.typed;
  }
  QLocale::setDefault(before);
}

TEST(FormRichEditTest, StreamsInAndOutAsRtf) {
  TFormRichEdit f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Text bearbeiten"));
  QByteArray plain = "nur Text";
  QBuffer in(&plain);
  in.open(QIODevice::ReadOnly);
  // The stream stands behind "nur" when it is handed over, yet the whole text must arrive: loading
  // starts at the beginning wherever the stream stands. The text has no RTF header and is taken as
  // plain text.
  in.seek(3);
  f.LoadFromStream(&in);
  EXPECT_EQ(f.FrameRichEdit1->RichEdit1->toPlainText(), QStringLiteral("nur Text"));
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  out.write("alter Inhalt, der verschwindet");
  f.SaveToStream(&out);
  // Saving replaces the former bytes instead of adding to them and leaves the stream at its start,
  // so a caller can read it at once.
  EXPECT_EQ(out.pos(), 0);
  EXPECT_EQ(rtf::RtfToPlainText(out.data().toStdString()), "nur Text");
}

}  // namespace
