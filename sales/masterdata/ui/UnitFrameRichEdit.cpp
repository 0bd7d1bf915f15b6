/*
 * Edits formatted text under a file bar and a format bar, and exchanges it with callers as RTF.
 * Text from a stream, a file or a caller enters through SetRichText, which tells RTF from plain
 * text, and leaves through GetRichText. Character format handlers fill a partial format and pass
 * it to Merge, which ends in UpdateButtons; that method reads the state at the cursor back into
 * the bars. FUpdating marks this read-back so that the font boxes do not write to the text
 * meanwhile. Dialogs run through the replaceable Ask, AskFileName and AskFindText.
 */
#include "UnitFrameRichEdit.h"

#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFileInfo>
#include <QFontDialog>
#include <QIODevice>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>

#include "IconTheme.h"
#include "Rtf.h"
#include "Translation.h"
#include "QtText.h"

namespace kelmoria {

namespace {

QIcon Theme(const char* name) { return ThemeIcon({name}); }

// The swatch of a colour menu item: 40 pixels of colour, a thin frame.
QIcon Swatch(const QColor& color) {
  QPixmap pm(40, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // An invalid colour, as the automatic entry carries, is drawn black.
  p.fillRect(QRect(0, 0, 40, 14), color.isValid() ? color : QColor(Qt::black));
  p.setPen(Qt::gray);
  // A one-pixel outline reaches one pixel beyond the given width and height, so 39 by 13 frames
  // the full 40 by 14.
  p.drawRect(QRect(0, 0, 39, 13));
  return QIcon(pm);
}

// The order counts: SaveAs takes index 1 as plain text and any other index as RTF.
const char* const kFilter = "RTF-Dateien (*.RTF *.rtf);;Textdateien (*.TXT *.txt)";

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The last entry holds an invalid colour, which users of the list must test with isValid
// and replace.
const std::vector<std::pair<QString, QColor>>& TFrameRichEdit::StandardColors() {
  static const std::vector<std::pair<QString, QColor>> colors = {
      {QString::fromUtf8("Schwarz"), QColor(0, 0, 0)}, {QString::fromUtf8("Kastanienbraun"), QColor(128, 0, 0)},
      {QString::fromUtf8("Grün"), QColor(0, 128, 0)}, {QString::fromUtf8("Oliv"), QColor(128, 128, 0)},
      {QString::fromUtf8("Marineblau"), QColor(0, 0, 128)}, {QString::fromUtf8("Violett"), QColor(128, 0, 128)},
      {QString::fromUtf8("Blaugrün"), QColor(0, 128, 128)}, {QString::fromUtf8("Grau"), QColor(128, 128, 128)},
      {QString::fromUtf8("Silber"), QColor(192, 192, 192)}, {QString::fromUtf8("Rot"), QColor(255, 0, 0)},
      {QString::fromUtf8("Hellgrün"), QColor(0, 255, 0)}, {QString::fromUtf8("Gelb"), QColor(255, 255, 0)},
      {QString::fromUtf8("Blau"), QColor(0, 0, 255)}, {QString::fromUtf8("Fuchsia"), QColor(255, 0, 255)},
      {QString::fromUtf8("Aqua"), QColor(0, 255, 255)}, {QString::fromUtf8("Weiß"), QColor(255, 255, 255)},
      {QString::fromUtf8("Automatisch"), QColor()}};
  return colors;
}

TFrameRichEdit::TFrameRichEdit(QWidget* parent) : TFrame(parent) {
  setObjectName("FrameRichEdit");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 0);
  layout->setSpacing(2);

  ToolBar = new QToolBar(this);
  ToolBar->setObjectName("ToolBar");
  FormatBar = new QToolBar(this);
  FormatBar->setObjectName("FormatBar");
  for (QToolBar* bar : {ToolBar, FormatBar}) bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  RichEdit1 = new QTextEdit(this);
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setAcceptRichText(true);
  RichEdit1->document()->setDocumentMargin(6);  // the gutter
  RichEdit1->setDocumentTitle(QApplication::applicationName());
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  // The loop variable refers to the array slot, so the new label is stored there. Only the first
  // panel gets stretch 1 and with it the spare width.
  for (auto*& panel : StatusPanels) {
    panel = new QLabel(StatusBar);
    StatusBar->addWidget(panel, panel == StatusPanels[0] ? 1 : 0);
  }
  layout->addWidget(ToolBar);
  layout->addWidget(FormatBar);
  layout->addWidget(RichEdit1, 1);
  layout->addWidget(StatusBar);
  // Has to be set before the colour menu is built, whose entries copy it.
  FAutomaticColor = RichEdit1->palette().color(QPalette::Text);

  // The lookups below use the names given in the rows of BuildActions, so a renamed row needs its
  // line here changed too. UpdateButtons dereferences several of these pointers, hence no call to
  // it before this block.
  BuildActions();
  NewButton = actions_.Find("NewButton");
  LoadButton1 = actions_.Find("LoadButton1");
  SaveAsButton = actions_.Find("SaveAsButton");
  FindButton = actions_.Find("FindButton");
  CutButton = actions_.Find("CutButton");
  CopyButton = actions_.Find("CopyButton");
  PasteButton = actions_.Find("PasteButton");
  UndoButton = actions_.Find("UndoButton");
  RedoButton = actions_.Find("RedoButton");
  SpellButton = actions_.Find("SpellButton");
  ButtonFormatFont = actions_.Find("ButtonFormatFont");
  BoldButton = actions_.Find("BoldButton");
  ItalicButton = actions_.Find("ItalicButton");
  UnderlineButton = actions_.Find("UnderlineButton");
  LeftButton = actions_.Find("LeftButton");
  CenterButton = actions_.Find("CenterButton");
  RightButton = actions_.Find("RightButton");
  JustifyButton = actions_.Find("JustifyButton");
  BulletButton = actions_.Find("BulletButton");
  HighlightButton = actions_.Find("HighlightButton");
  SpellButton->setVisible(false);  // spell checking is not offered

  ToolBar->addActions({NewButton, LoadButton1, SaveAsButton});
  ToolBar->addSeparator();
  ToolBar->addAction(FindButton);
  ToolBar->addSeparator();
  ToolBar->addActions({CutButton, CopyButton, PasteButton});
  ToolBar->addSeparator();
  ToolBar->addActions({UndoButton, RedoButton, SpellButton});

  FormatBar->addAction(ButtonFormatFont);
  FontNameCombo = new QFontComboBox(FormatBar);
  FontNameCombo->setObjectName("FontNameCombo");
  FormatBar->addWidget(FontNameCombo);
  FontSizeCombo = new QComboBox(FormatBar);
  FontSizeCombo->setObjectName("FontSizeCombo");
  FontSizeCombo->setEditable(true);
  for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
    FontSizeCombo->addItem(QString::fromLatin1(s));
  FormatBar->addWidget(FontSizeCombo);
  FormatBar->addSeparator();
  FormatBar->addActions({BoldButton, ItalicButton, UnderlineButton});
  FormatBar->addSeparator();
  // The group is exclusive, so checking one alignment unchecks the other three.
  auto* align = new QActionGroup(this);
  for (QAction* a : {LeftButton, CenterButton, RightButton, JustifyButton}) {
    align->addAction(a);
    FormatBar->addAction(a);
  }
  FormatBar->addSeparator();
  FormatBar->addAction(BulletButton);
  ColorButton = new QToolButton(FormatBar);
  ColorButton->setObjectName("ColorButton");
  ColorButton->setIcon(Theme("format-text-color"));
  ColorButton->setToolTip(T("Schriftfarbe"));
  ColorButton->setPopupMode(QToolButton::InstantPopup);
  ColorMenu = new QMenu(ColorButton);
  for (const auto& [name, color] : StandardColors()) {
    QAction* a = ColorMenu->addAction(Swatch(color.isValid() ? color : FAutomaticColor), T(name.toUtf8().constData()));
    // The automatic entry resolves to FAutomaticColor here, so choosing it sets that colour
    // explicitly and does not clear the foreground.
    const QColor chosen = color.isValid() ? color : FAutomaticColor;
    connect(a, &QAction::triggered, this, [this, chosen] { SetColor(chosen); });
  }
  ColorButton->setMenu(ColorMenu);
  FormatBar->addWidget(ColorButton);
  FormatBar->addAction(HighlightButton);

  connect(FontNameCombo, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    // UpdateButtons sets this box while the cursor moves. Without the guard, merely moving through
    // the text would stamp the displayed family onto it.
    if (FUpdating) return;
    QTextCharFormat fmt;
    // Only the family is filled in, so the merge leaves size, weight and the rest alone.
    fmt.setFontFamilies({f.family()});
    Merge(fmt);
  });
  connect(FontSizeCombo, &QComboBox::textActivated, this, [this](const QString& text) {
    // the user's decimal mark ("8,5"), a point as well
    bool ok = false;
    // Under a German locale "8,5" gives 8.5. What the locale rejects is tried again with a point
    // as the decimal mark.
    double size = QLocale().toDouble(text, &ok);
    if (!ok) size = text.toDouble(&ok);
    // Text that is no number, and sizes of zero or below, leave the format unchanged.
    if (FUpdating || !ok || size <= 0) return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(size);
    Merge(fmt);
  });

  // state
  connect(RichEdit1, &QTextEdit::undoAvailable, this, [this](bool on) {
    // The three flags are stored before UpdateButtons runs, since the conditions in BuildActions
    // read them.
    FCanUndo = on;
    UpdateButtons();
  });
  connect(RichEdit1, &QTextEdit::redoAvailable, this, [this](bool on) {
    FCanRedo = on;
    UpdateButtons();
  });
  connect(RichEdit1, &QTextEdit::copyAvailable, this, [this](bool on) {
    FHasSelection = on;
    UpdateButtons();
  });
  connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, &TFrameRichEdit::UpdateButtons);
  connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateButtons(); });
  // Text can change without the cursor moving, for example when the character after it is deleted,
  // and the search button depends on the content.
  connect(RichEdit1, &QTextEdit::textChanged, this, &TFrameRichEdit::UpdateButtons);

  Ask = [this](const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons, this);
  };
  AskFileName = [this](bool save, int& filterIndex) {
    QFileDialog dialog(this);
    dialog.setNameFilter(T(kFilter));
    if (save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix("rtf");
      dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, with Yes/No/Cancel
    } else {
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancelling returns an empty name, which Load and SaveAs take as nothing to do; filterIndex
    // then keeps the caller's value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    filterIndex = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    return dialog.selectedFiles().first();
  };
  AskFindText = [this] {
    bool ok = false;
    const QString text = QInputDialog::getText(this, T("Suchen"), T("Suchen nach:"), QLineEdit::Normal, {}, &ok);
    // Cancelling and confirming an empty field look the same to Find, which does nothing in both
    // cases.
    return ok ? text : QString();
  };
  ApplyStandardLook(this);
  UpdateButtons();
}

// Fills the action table that the constructor then searches by name. The handlers run long after
// this method has returned, so they hold the local helper lambdas by copy; capturing those by
// reference would leave them dangling.
void TFrameRichEdit::BuildActions() {
  // a checked button's handler reads the state the click gave it
  const auto checked = [this](const char* name) { return actions_.Find(name)->isChecked(); };
  const auto writable = [this] { return !RichEdit1->isReadOnly(); };
  // The callback sets a single property on an empty format, so merging it changes that property
  // alone and a selection of mixed text keeps its other formatting.
  const auto format = [this](auto set) {
    QTextCharFormat fmt;
    set(fmt);
    Merge(fmt);
  };
  const auto alignTo = [this](Qt::Alignment a) {
    return [this, a] {
      RichEdit1->setAlignment(a);
      UpdateButtons();
    };
  };
  // caption and hint are one text: the bars show icons only
  std::vector<TActionRow> rows = {
      {"NewButton", "Neu", "", nullptr, "document-new",
       [this] {
         // Any answer but OK keeps the text. Clearing also drops the undo history, so undo cannot
         // bring the text back afterwards.
         if (Ask(T("Der gesamte Text wird gelöscht. Fortfahren?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) ==
             mrOk)
           RichEdit1->clear();
       }},
      {"LoadButton1", "Öffnen", "", nullptr, "document-open", [this] { Load(); }},
      {"SaveAsButton", "Speichern unter", "", nullptr, "document-save-as", [this] { SaveAs(); }},
      {"FindButton", "Suchen", "", nullptr, "edit-find", [this] { Find(); },
       [this] {
         // An empty document still has one block. Searching is offered once that block holds text
         // or a second block exists, even if both are blank.
         const QTextDocument* doc = RichEdit1->document();
         return doc->blockCount() > 1 || !doc->firstBlock().text().isEmpty();
       }},
      {"CutButton", "Ausschneiden", "", nullptr, "edit-cut", [this] { RichEdit1->cut(); },
       [this, writable] { return FHasSelection && writable(); }},
      {"CopyButton", "Kopieren", "", nullptr, "edit-copy", [this] { RichEdit1->copy(); },
       [this] { return FHasSelection; }},
      {"PasteButton", "Einfügen", "", nullptr, "edit-paste", [this] { RichEdit1->paste(); }, writable},
      {"UndoButton", "Rückgängig", "", nullptr, "edit-undo", [this] { RichEdit1->undo(); },
       [this, writable] { return FCanUndo && writable(); }},
      {"RedoButton", "Wiederherstellen", "", nullptr, "edit-redo", [this] { RichEdit1->redo(); },
       [this, writable] { return FCanRedo && writable(); }},
      // spell checking is not offered
      {"SpellButton", "Rechtschreibung", "", nullptr, "tools-check-spelling"},
      {"ButtonFormatFont", "Schriftart", "", nullptr, "format-text-font preferences-desktop-font font",
       [this] {
         bool ok = false;
         const QFont f = QFontDialog::getFont(&ok, RichEdit1->currentFont(), this);
         if (!ok) return;
         QTextCharFormat fmt;
         // This sets the complete font, so unlike the single buttons it overrides family, size,
         // weight and slant together.
         fmt.setFont(f);
         Merge(fmt);
       }},
      {"BoldButton", "Fett", "", nullptr, "format-text-bold",
       [=] { format([&](QTextCharFormat& f) { f.setFontWeight(checked("BoldButton") ? QFont::Bold : QFont::Normal); }); },
       {}, true},
      {"ItalicButton", "Kursiv", "", nullptr, "format-text-italic",
       [=] { format([&](QTextCharFormat& f) { f.setFontItalic(checked("ItalicButton")); }); }, {}, true},
      {"UnderlineButton", "Unterstrichen", "", nullptr, "format-text-underline",
       [=] { format([&](QTextCharFormat& f) { f.setFontUnderline(checked("UnderlineButton")); }); }, {}, true},
      {"LeftButton", "Linksbündig", "", nullptr, "format-justify-left", alignTo(Qt::AlignLeft), {}, true},
      {"CenterButton", "Zentriert", "", nullptr, "format-justify-center", alignTo(Qt::AlignHCenter), {}, true},
      {"RightButton", "Rechtsbündig", "", nullptr, "format-justify-right", alignTo(Qt::AlignRight), {}, true},
      {"JustifyButton", "Blocksatz", "", nullptr, "format-justify-fill", alignTo(Qt::AlignJustify), {}, true},
      {"BulletButton", "Aufzählung", "", nullptr, "format-list-unordered",
       [=, this] { SetBullet(checked("BulletButton")); }, {}, true},
      {"HighlightButton", "Markieren", "", nullptr, "format-fill-color",
       [=, this] { SetHighlight(checked("HighlightButton")); }, {}, true},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  look.Icon = [](const TActionRow& Row, const QString&) {
    // The icon field may list several names separated by spaces. They are tried from left to right
    // and the first one that yields an icon wins, so the font button has three chances; if none
    // fits, the icon is empty.
    const QStringList names = QString::fromLatin1(Row.Icon).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& n : names)
      if (QIcon icon = ThemeIcon({n.toLatin1().constData()}); !icon.isNull()) return icon;
    return QIcon();
  };
  // a file that cannot be read or written is told, the text stays as it is
  look.Run = [this](const std::function<void()>& Handler) {
    // Load and SaveAs report failure by throwing. Qt does not support exceptions leaving a slot,
    // so those raised through an action end here as a message, while a direct caller of the two
    // methods gets the exception itself.
    try {
      Handler();
    } catch (const std::exception& e) {
      Ask(QString::fromUtf8(e.what()), TMsgDlgType::mtError, mbOK);
    }
  };
  look.AddToOwner = false;  // no keys: the actions live on the bars
  actions_.Build(this, std::move(rows), std::move(look));
}

// Switching on is a plain merge. Switching off needs its own path, because a merge can add or
// replace properties but cannot take one away.
void TFrameRichEdit::SetHighlight(bool on) {
  if (on) {
    QTextCharFormat fmt;
    fmt.setBackground(FMarkerColor);
    Merge(fmt);
    return;
  }
  // the background goes, everything else stays
  QTextCursor c = RichEdit1->textCursor();
  QTextCharFormat fmt = c.charFormat();
  fmt.clearBackground();
  if (c.hasSelection()) c.setCharFormat(fmt);
  else RichEdit1->setCurrentCharFormat(fmt);
  UpdateButtons();
}

// Applies the properties present in the format to the selection, or without a selection to the
// text typed next. Properties that are not set stay as they are.
void TFrameRichEdit::Merge(const QTextCharFormat& format) {
  RichEdit1->mergeCurrentCharFormat(format);
  UpdateButtons();
}

void TFrameRichEdit::SetColor(const QColor& color) {
  QTextCharFormat fmt;
  fmt.setForeground(color);
  Merge(fmt);
}

// The edit block joins the changes into a single undo step. Switching on leaves a paragraph that
// is already in a list untouched, so no second list is nested around it.
void TFrameRichEdit::SetBullet(bool on) {
  QTextCursor c = RichEdit1->textCursor();
  c.beginEditBlock();
  if (on) {
    if (!c.currentList()) c.createList(QTextListFormat::ListDisc);
  } else if (QTextList* list = c.currentList()) {
    // Taking a block out of a list moves the list's indent into the block, so the indent is reset
    // to bring the paragraph back to the margin. The block format is read after the removal,
    // because one read earlier would still refer to the list.
    list->remove(c.block());
    QTextBlockFormat bf = c.blockFormat();
    bf.setIndent(0);
    c.setBlockFormat(bf);
  }
  c.endEditBlock();
  UpdateButtons();
}

void TFrameRichEdit::UpdateButtons() {
  // Held for the whole method and released on its last line. An early return in between would
  // leave the font boxes ignoring the user.
  FUpdating = true;
  const QTextCursor c = RichEdit1->textCursor();
  const QTextCharFormat f = RichEdit1->currentCharFormat();
  // Weights heavier than bold count as bold too.
  BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QStringList families = f.fontFamilies().toStringList();
  // Text without a family of its own is shown in the document's default font, so that name is
  // displayed.
  const QString family = families.isEmpty() ? RichEdit1->document()->defaultFont().family() : families.first();
  FontNameCombo->setCurrentFont(QFont(family));
  // a font the system does not have is shown in red
  QPalette pal = FontNameCombo->palette();
  pal.setColor(QPalette::Text, QFontDatabase::families().contains(family) ? palette().color(QPalette::Text) : Qt::red);
  FontNameCombo->setPalette(pal);
  // a font given in pixels has no point size (-1): the size it is shown in
  double size = f.fontPointSize() > 0 ? f.fontPointSize() : RichEdit1->document()->defaultFont().pointSizeF();
  // The default font may be given in pixels as well; then the size the system resolves it to is
  // used, and 10 if that fails too.
  if (size <= 0) size = QFontInfo(RichEdit1->document()->defaultFont()).pointSizeF();
  if (size <= 0) size = 10;
  // Rounds to half points: 11.3 becomes 22.6, then 23, then 11.5, while 11.2 ends at 11.
  size = std::round(size * 2) / 2;
  const QString sizeText = QLocale().toString(size);
  // A size such as 12 is found in the list and selected; 8.5 is not listed and goes into the edit
  // field as text.
  const int index = FontSizeCombo->findText(sizeText);
  if (index >= 0) FontSizeCombo->setCurrentIndex(index);
  else FontSizeCombo->setEditText(sizeText);
  BulletButton->setChecked(c.currentList() != nullptr);
  // An unset background still reports a colour, so the brush style is tested first. A background
  // in another colour than FMarkerColor does not count as highlighted.
  HighlightButton->setChecked(f.background().style() != Qt::NoBrush && f.background().color() == FMarkerColor);
  const Qt::Alignment a = RichEdit1->alignment() & Qt::AlignHorizontal_Mask;
  // Left is whatever is none of the other three, so an alignment without a horizontal flag shows
  // as left too.
  LeftButton->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
  CenterButton->setChecked(a & Qt::AlignHCenter);
  RightButton->setChecked(a & Qt::AlignRight);
  JustifyButton->setChecked(a & Qt::AlignJustify);
  actions_.Refresh();
  FUpdating = false;
}

// Reads the stream from its beginning whatever its current position. The caller opens it and keeps
// ownership; it is not closed here. A null stream leaves the text as it is.
void TFrameRichEdit::LoadFromStream(QIODevice* stream) {
  if (!stream) return;
  stream->seek(0);
  const QByteArray data = stream->readAll();
  // The length is passed along, so zero bytes in the data do not cut the text short.
  SetRichText(std::string(data.constData(), size_t(data.size())));
}

// The content decides the form, not a file name: empty text clears the editor, recognised RTF is
// parsed, and anything else is taken as plain UTF-8.
void TFrameRichEdit::SetRichText(const std::string& text) {
  if (text.empty()) {
    RichEdit1->clear();
  } else if (rtf::IsRtf(text)) {
    rtf::ReadRtf(text, *RichEdit1->document());
  } else {
    RichEdit1->setPlainText(QString::fromStdString(text));
  }
  // Filling the document can mark it as modified, so the flag is reset afterwards and then
  // reflects only later edits.
  RichEdit1->document()->setModified(false);
  UpdateButtons();
}

// The result is RTF even if the text was set as plain text.
std::string TFrameRichEdit::GetRichText() const { return rtf::WriteRtf(*RichEdit1->document()); }

void TFrameRichEdit::SetReadOnly(bool readOnly) {
  RichEdit1->setReadOnly(readOnly);
  // a read-only editor has no file, format, tool or status bars
  ToolBar->setVisible(!readOnly);
  FormatBar->setVisible(!readOnly);
  StatusBar->setVisible(!readOnly);
  NewButton->setVisible(!readOnly);
  JustifyButton->setVisible(!readOnly);
  // Cut, paste, undo and redo depend on the read-only state, so the buttons are brought up to date
  // after it has changed.
  UpdateButtons();
}

bool TFrameRichEdit::ReadOnly() const { return RichEdit1->isReadOnly(); }

void TFrameRichEdit::Load() {
  int filter = 0;
  // The chosen filter is not used when loading, since SetRichText recognises the form by itself.
  const QString name = AskFileName(false, filter);
  if (name.isEmpty()) return;
  // Binary mode hands the bytes on without line-end translation.
  std::ifstream in(name.toStdString(), std::ios::binary);
  // Thrown before SetRichText is reached, so the current text survives a failed open.
  if (!in) throw std::runtime_error(_("Die Datei kann nicht geöffnet werden: ") + name.toStdString());
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SetRichText(data);
}

void TFrameRichEdit::SaveAs() {
  int filter = 0;
  const QString name = AskFileName(true, filter);
  if (name.isEmpty()) return;
  // The question comes up only for an existing file. No and Cancel both give up saving; the name
  // is not asked for again.
  if (QFileInfo::exists(name) &&
      Ask(T("Die Datei %s ist bereits vorhanden. Möchten Sie sie überschreiben?").replace("%s", name),
          TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  const std::string content = filter == 1 ? RichEdit1->toPlainText().toStdString() : GetRichText();
  // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
  // writing or committing fails, an existing file keeps its old content.
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(content.data(), qint64(content.size())) != qint64(content.size()) ||
      !file.commit())
    throw std::runtime_error(_("Die Datei kann nicht geschrieben werden: ") + name.toStdString());
}

// Searches from the cursor onwards. A hit becomes the selection, so the next call continues behind
// it; after the last hit the search starts over at the top, which also finds text lying before the
// cursor.
void TFrameRichEdit::Find() {
  const QString text = AskFindText();
  if (text.isEmpty()) return;
  if (!RichEdit1->find(text)) {
    RichEdit1->moveCursor(QTextCursor::Start);  // from the top once more
    RichEdit1->find(text);
  }
}

}  // namespace kelmoria
