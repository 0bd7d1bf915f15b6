#pragma once
// A small word processor around a rich-text editor: tool bar (new, load,
// save, find, clipboard, undo), format bar (font, size, styles,
// alignment, bullets, colour, marker) and a status bar. Texts go in and
// out as RTF.

#include <QColor>

#include <functional>
#include <string>

#include "ActionTable.h"
#include "UnitDialogHelpers.h"
#include "UnitStandardLook.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QIODevice;
class QLabel;
class QMenu;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace kelmoria {

class TFrameRichEdit : public TFrame {
  Q_OBJECT
 public:
  explicit TFrameRichEdit(QWidget* parent = nullptr);

  // Rewinds the stream and loads it (RTF, else plain text).
  void LoadFromStream(QIODevice* stream);
  // A text beginning as RTF is read as RTF, any other as plain text; empty
  // empties the editor. A broken RTF raises rtf::ERtfError.
  void SetRichText(const std::string& text);
  // The whole content as RTF.
  std::string GetRichText() const;
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;

  // Brings the buttons up to date from the selection.
  void UpdateButtons();

  // Questions and file names; tests answer them.
  std::function<int(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;
  std::function<QString(bool save, int& filterIndex)> AskFileName;
  std::function<QString()> AskFindText;

  // The bars' commands, one row each.
  const TActionTable& Actions() const { return actions_; }

  // The sixteen standard colours and "Automatisch" of the colour menu, by
  // their German names (the menu shows them translated).
  static const std::vector<std::pair<QString, QColor>>& StandardColors();
  QColor MarkerColor() const { return FMarkerColor; }

  QTextEdit* RichEdit1;
  QToolBar* ToolBar;
  QToolBar* FormatBar;
  QStatusBar* StatusBar;
  QLabel* StatusPanels[3] = {};
  QAction *NewButton, *LoadButton1, *SaveAsButton, *FindButton, *CutButton, *CopyButton, *PasteButton, *UndoButton,
      *RedoButton, *ButtonFormatFont, *BoldButton, *ItalicButton, *UnderlineButton, *LeftButton, *CenterButton,
      *RightButton, *JustifyButton, *BulletButton, *HighlightButton, *SpellButton;
  QToolButton* ColorButton;
  QMenu* ColorMenu;
  QFontComboBox* FontNameCombo;
  QComboBox* FontSizeCombo;

 private:
  void BuildActions();
  void Merge(const QTextCharFormat& format);
  void SetHighlight(bool on);
  void Load();
  void SaveAs();
  void Find();
  void SetBullet(bool on);
  void SetColor(const QColor& color);

  TActionTable actions_;
  QColor FMarkerColor = Qt::yellow;
  QColor FAutomaticColor;
  bool FUpdating = false;
  bool FCanUndo = false, FCanRedo = false, FHasSelection = false;
};

}  // namespace kelmoria
