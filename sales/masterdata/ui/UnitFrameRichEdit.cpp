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
  p.fillRect(QRect(0, 0, 40, 14), color.isValid() ? color : QColor(Qt::black));
  p.setPen(Qt::gray);
  p.drawRect(QRect(0, 0, 39, 13));
  return QIcon(pm);
}

const char* const kFilter = "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)";

}  // namespace

const std::vector<std::pair<QString, QColor>>& TFrameRichEdit::StandardColors() {
  static const std::vector<std::pair<QString, QColor>> colors = {
      {"Black", QColor(0, 0, 0)},        {"Maroon", QColor(128, 0, 0)},    {"Green", QColor(0, 128, 0)},
      {"Olive", QColor(128, 128, 0)},    {"Navy", QColor(0, 0, 128)},      {"Purple", QColor(128, 0, 128)},
      {"Teal", QColor(0, 128, 128)},     {"Gray", QColor(128, 128, 128)},  {"Silver", QColor(192, 192, 192)},
      {"Red", QColor(255, 0, 0)},        {"Lime", QColor(0, 255, 0)},      {"Yellow", QColor(255, 255, 0)},
      {"Blue", QColor(0, 0, 255)},       {"Fuchsia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
      {"White", QColor(255, 255, 255)},  {"Automatic", QColor()}};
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
  for (auto*& panel : StatusPanels) {
    panel = new QLabel(StatusBar);
    StatusBar->addWidget(panel, panel == StatusPanels[0] ? 1 : 0);
  }
  layout->addWidget(ToolBar);
  layout->addWidget(FormatBar);
  layout->addWidget(RichEdit1, 1);
  layout->addWidget(StatusBar);
  FAutomaticColor = RichEdit1->palette().color(QPalette::Text);

  auto action = [this](QToolBar* bar, const char* name, const char* icon, const char* hint, bool checkable = false) {
    QAction* a = bar->addAction(Theme(icon), T(hint));
    a->setObjectName(name);
    a->setToolTip(T(hint));
    a->setCheckable(checkable);
    return a;
  };
  NewButton = action(ToolBar, "NewButton", "document-new", "Neu");
  LoadButton1 = action(ToolBar, "LoadButton1", "document-open", "Öffnen");
  SaveAsButton = action(ToolBar, "SaveAsButton", "document-save-as", "Speichern unter");
  ToolBar->addSeparator();
  FindButton = action(ToolBar, "FindButton", "edit-find", "Suchen");
  ToolBar->addSeparator();
  CutButton = action(ToolBar, "CutButton", "edit-cut", "Ausschneiden");
  CopyButton = action(ToolBar, "CopyButton", "edit-copy", "Kopieren");
  PasteButton = action(ToolBar, "PasteButton", "edit-paste", "Einfügen");
  ToolBar->addSeparator();
  UndoButton = action(ToolBar, "UndoButton", "edit-undo", "Rückgängig");
  RedoButton = action(ToolBar, "RedoButton", "edit-redo", "Wiederherstellen");
  SpellButton = action(ToolBar, "SpellButton", "tools-check-spelling", "Rechtschreibung");
  SpellButton->setVisible(false);  // spell checking is not offered

  ButtonFormatFont = action(FormatBar, "ButtonFormatFont", "format-text-font", "Schriftart");
  ButtonFormatFont->setIcon(ThemeIcon({"format-text-font", "preferences-desktop-font", "font"}));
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
  BoldButton = action(FormatBar, "BoldButton", "format-text-bold", "Fett", true);
  ItalicButton = action(FormatBar, "ItalicButton", "format-text-italic", "Kursiv", true);
  UnderlineButton = action(FormatBar, "UnderlineButton", "format-text-underline", "Unterstrichen", true);
  FormatBar->addSeparator();
  auto* align = new QActionGroup(this);
  LeftButton = action(FormatBar, "LeftButton", "format-justify-left", "Linksbündig", true);
  CenterButton = action(FormatBar, "CenterButton", "format-justify-center", "Zentriert", true);
  RightButton = action(FormatBar, "RightButton", "format-justify-right", "Rechtsbündig", true);
  JustifyButton = action(FormatBar, "JustifyButton", "format-justify-fill", "Blocksatz", true);
  for (QAction* a : {LeftButton, CenterButton, RightButton, JustifyButton}) align->addAction(a);
  FormatBar->addSeparator();
  BulletButton = action(FormatBar, "BulletButton", "format-list-unordered", "Aufzählung", true);
  ColorButton = new QToolButton(FormatBar);
  ColorButton->setObjectName("ColorButton");
  ColorButton->setIcon(Theme("format-text-color"));
  ColorButton->setToolTip(T("Schriftfarbe"));
  ColorButton->setPopupMode(QToolButton::InstantPopup);
  ColorMenu = new QMenu(ColorButton);
  for (const auto& [name, color] : StandardColors()) {
    QAction* a = ColorMenu->addAction(Swatch(color.isValid() ? color : FAutomaticColor), name);
    const QColor chosen = color.isValid() ? color : FAutomaticColor;
    connect(a, &QAction::triggered, this, [this, chosen] { SetColor(chosen); });
  }
  ColorButton->setMenu(ColorMenu);
  FormatBar->addWidget(ColorButton);
  HighlightButton = action(FormatBar, "HighlightButton", "format-fill-color", "Markieren", true);

  // commands
  connect(NewButton, &QAction::triggered, this, [this] {
    if (Ask(T("Der gesamte Text wird gelöscht. Fortfahren?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk)
      RichEdit1->clear();
  });
  connect(LoadButton1, &QAction::triggered, this, [this] { Load(); });
  connect(SaveAsButton, &QAction::triggered, this, [this] { SaveAs(); });
  connect(FindButton, &QAction::triggered, this, [this] { Find(); });
  connect(CutButton, &QAction::triggered, RichEdit1, &QTextEdit::cut);
  connect(CopyButton, &QAction::triggered, RichEdit1, &QTextEdit::copy);
  connect(PasteButton, &QAction::triggered, RichEdit1, &QTextEdit::paste);
  connect(UndoButton, &QAction::triggered, RichEdit1, &QTextEdit::undo);
  connect(RedoButton, &QAction::triggered, RichEdit1, &QTextEdit::redo);
  connect(ButtonFormatFont, &QAction::triggered, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, RichEdit1->currentFont(), this);
    if (!ok) return;
    QTextCharFormat fmt;
    fmt.setFont(f);
    Merge(fmt);
  });
  connect(FontNameCombo, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    if (FUpdating) return;
    QTextCharFormat fmt;
    fmt.setFontFamilies({f.family()});
    Merge(fmt);
  });
  connect(FontSizeCombo, &QComboBox::textActivated, this, [this](const QString& text) {
    bool ok = false;
    const double size = text.toDouble(&ok);
    if (FUpdating || !ok || size <= 0) return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(size);
    Merge(fmt);
  });
  connect(BoldButton, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat fmt;
    fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
    Merge(fmt);
  });
  connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat fmt;
    fmt.setFontItalic(on);
    Merge(fmt);
  });
  connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat fmt;
    fmt.setFontUnderline(on);
    Merge(fmt);
  });
  auto alignTo = [this](Qt::Alignment a) {
    RichEdit1->setAlignment(a);
    UpdateButtons();
  };
  connect(LeftButton, &QAction::triggered, this, [alignTo] { alignTo(Qt::AlignLeft); });
  connect(CenterButton, &QAction::triggered, this, [alignTo] { alignTo(Qt::AlignHCenter); });
  connect(RightButton, &QAction::triggered, this, [alignTo] { alignTo(Qt::AlignRight); });
  connect(JustifyButton, &QAction::triggered, this, [alignTo] { alignTo(Qt::AlignJustify); });
  connect(BulletButton, &QAction::triggered, this, [this](bool on) { SetBullet(on); });
  connect(HighlightButton, &QAction::triggered, this, [this](bool on) {
    QTextCursor c = RichEdit1->textCursor();
    if (on) {
      QTextCharFormat fmt;
      fmt.setBackground(FMarkerColor);
      Merge(fmt);
    } else {
      // the background goes, everything else stays
      QTextCharFormat fmt = c.charFormat();
      fmt.clearBackground();
      if (c.hasSelection()) c.setCharFormat(fmt);
      else RichEdit1->setCurrentCharFormat(fmt);
      UpdateButtons();
    }
  });

  // state
  connect(RichEdit1, &QTextEdit::undoAvailable, this, [this](bool on) {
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
  connect(RichEdit1, &QTextEdit::textChanged, this, &TFrameRichEdit::UpdateButtons);

  Ask = [this](const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return MessageDlg(text, type, buttons, this);
  };
  AskFileName = [this](bool save, int& filterIndex) {
    QFileDialog dialog(this);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    if (save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix("rtf");
      dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, with Yes/No/Cancel
    } else {
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    filterIndex = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    return dialog.selectedFiles().first();
  };
  AskFindText = [this] {
    bool ok = false;
    const QString text = QInputDialog::getText(this, T("Suchen"), T("Suchen nach:"), QLineEdit::Normal, {}, &ok);
    return ok ? text : QString();
  };
  ApplyStandardLook(this);
  UpdateButtons();
}

void TFrameRichEdit::Merge(const QTextCharFormat& format) {
  RichEdit1->mergeCurrentCharFormat(format);
  UpdateButtons();
}

void TFrameRichEdit::SetColor(const QColor& color) {
  QTextCharFormat fmt;
  fmt.setForeground(color);
  Merge(fmt);
}

void TFrameRichEdit::SetBullet(bool on) {
  QTextCursor c = RichEdit1->textCursor();
  c.beginEditBlock();
  if (on) {
    if (!c.currentList()) c.createList(QTextListFormat::ListDisc);
  } else if (QTextList* list = c.currentList()) {
    list->remove(c.block());
    QTextBlockFormat bf = c.blockFormat();
    bf.setIndent(0);
    c.setBlockFormat(bf);
  }
  c.endEditBlock();
  UpdateButtons();
}

void TFrameRichEdit::UpdateButtons() {
  FUpdating = true;
  const QTextCursor c = RichEdit1->textCursor();
  const QTextCharFormat f = RichEdit1->currentCharFormat();
  const bool writable = !RichEdit1->isReadOnly();
  BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QStringList families = f.fontFamilies().toStringList();
  const QString family = families.isEmpty() ? RichEdit1->document()->defaultFont().family() : families.first();
  FontNameCombo->setCurrentFont(QFont(family));
  // a font the system does not have is shown in red
  QPalette pal = FontNameCombo->palette();
  pal.setColor(QPalette::Text, QFontDatabase::families().contains(family) ? palette().color(QPalette::Text) : Qt::red);
  FontNameCombo->setPalette(pal);
  // a font given in pixels has no point size (-1): the size it is shown in
  double size = f.fontPointSize() > 0 ? f.fontPointSize() : RichEdit1->document()->defaultFont().pointSizeF();
  if (size <= 0) size = QFontInfo(RichEdit1->document()->defaultFont()).pointSizeF();
  if (size <= 0) size = 10;
  size = std::round(size * 2) / 2;
  const QString sizeText = QString::number(size);
  const int index = FontSizeCombo->findText(sizeText);
  if (index >= 0) FontSizeCombo->setCurrentIndex(index);
  else FontSizeCombo->setEditText(sizeText);
  BulletButton->setChecked(c.currentList() != nullptr);
  HighlightButton->setChecked(f.background().style() != Qt::NoBrush && f.background().color() == FMarkerColor);
  const Qt::Alignment a = RichEdit1->alignment() & Qt::AlignHorizontal_Mask;
  LeftButton->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
  CenterButton->setChecked(a & Qt::AlignHCenter);
  RightButton->setChecked(a & Qt::AlignRight);
  JustifyButton->setChecked(a & Qt::AlignJustify);
  const QTextDocument* doc = RichEdit1->document();
  FindButton->setEnabled(doc->blockCount() > 1 || !doc->firstBlock().text().isEmpty());
  CutButton->setEnabled(FHasSelection && writable);
  CopyButton->setEnabled(FHasSelection);
  PasteButton->setEnabled(writable);
  UndoButton->setEnabled(FCanUndo && writable);
  RedoButton->setEnabled(FCanRedo && writable);
  FUpdating = false;
}

void TFrameRichEdit::LoadFromStream(QIODevice* stream) {
  if (!stream) return;
  stream->seek(0);
  const QByteArray data = stream->readAll();
  SetRichText(std::string(data.constData(), size_t(data.size())));
}

void TFrameRichEdit::SetRichText(const std::string& text) {
  if (text.empty()) {
    RichEdit1->clear();
  } else if (rtf::IsRtf(text)) {
    rtf::ReadRtf(text, *RichEdit1->document());
  } else {
    RichEdit1->setPlainText(QString::fromStdString(text));
  }
  RichEdit1->document()->setModified(false);
  UpdateButtons();
}

std::string TFrameRichEdit::GetRichText() const { return rtf::WriteRtf(*RichEdit1->document()); }

void TFrameRichEdit::SetReadOnly(bool readOnly) {
  RichEdit1->setReadOnly(readOnly);
  // a read-only editor has no file, format, tool or status bars
  ToolBar->setVisible(!readOnly);
  FormatBar->setVisible(!readOnly);
  StatusBar->setVisible(!readOnly);
  NewButton->setVisible(!readOnly);
  JustifyButton->setVisible(!readOnly);
  UpdateButtons();
}

bool TFrameRichEdit::ReadOnly() const { return RichEdit1->isReadOnly(); }

void TFrameRichEdit::Load() {
  int filter = 0;
  const QString name = AskFileName(false, filter);
  if (name.isEmpty()) return;
  std::ifstream in(name.toStdString(), std::ios::binary);
  if (!in) throw std::runtime_error(_("Die Datei kann nicht geöffnet werden: ") + name.toStdString());
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SetRichText(data);
}

void TFrameRichEdit::SaveAs() {
  int filter = 0;
  const QString name = AskFileName(true, filter);
  if (name.isEmpty()) return;
  if (QFileInfo::exists(name) &&
      Ask(T("OK to overwrite %s").replace("%s", name), TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  const std::string content = filter == 1 ? RichEdit1->toPlainText().toStdString() : GetRichText();
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(content.data(), qint64(content.size())) != qint64(content.size()) ||
      !file.commit())
    throw std::runtime_error(_("Die Datei kann nicht geschrieben werden: ") + name.toStdString());
}

void TFrameRichEdit::Find() {
  const QString text = AskFindText();
  if (text.isEmpty()) return;
  if (!RichEdit1->find(text)) {
    RichEdit1->moveCursor(QTextCursor::Start);  // from the top once more
    RichEdit1->find(text);
  }
}

}  // namespace kelmoria
