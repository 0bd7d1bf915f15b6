#pragma once
// "Textbausteine": folders and text modules in a list view with the
// rich-text frame beside it. As a child window it maintains them; shown
// modally it also lets the caller take the chosen text ("Übernehmen").

#include <functional>
#include <memory>
#include <string>

#include "UnitDialogHelpers.h"
#include "UnitFrmModalMDI.h"
#include "UnitTextbausteine.h"

class QAction;
class QBuffer;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolBar;
class QWidget;

namespace kelmoria {

class TDMMain;
class TFrameRichEdit;

class TFormText : public TFrmModalMDI {
  Q_OBJECT
 public:
  // Modal use, with "Übernehmen" and "Abbrechen".
  TFormText(TDMMain& dm, QWidget* owner);
  // Child window of the work area.
  TFormText(TDMMain& dm, TAsMDIChild, QMdiArea* area = nullptr);
  ~TFormText() override;

  // Writes the editor's content (RTF) unless a folder or "..." is selected.
  void SaveTextToStream(QBuffer* stream);
  // Key of the selected text module; empty for a folder, "..." or nothing.
  TUID GetTextID() const;

  // Loads folders and texts and shows the top level (the timer does it
  // 200 ms after creation).
  void LoadTexte();
  // Opens the selected item, as a double click does.
  void OpenSelected();
  // Writes the edited text when the editor's RTF differs from the stored one.
  void SaveText();

  // Questions; tests answer them.
  std::function<bool(const QString& prompt, QString& value)> InputQuery;
  std::function<int(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)> Ask;

  TTextbausteine& Data() { return *FData; }

  QListWidget* ListView1;
  TFrameRichEdit* FrameRichEdit1;
  QPushButton* ButtonSaveRichEdit;
  QPushButton* ButtonCancelRichEdit;
  QWidget* Panel1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QToolBar* ToolBar1;
  QMenuBar* MainMenu1;
  QMenu* PopupMenu1;
  QAction *A_Close, *A_NewFolder, *A_NewTextbaustein, *A_Rename, *A_Delete, *A_Copy, *A_Cut, *A_Paste;
  QTimer* Timer1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build(bool modal);
  void ShowItems();
  void SetEditing(bool on);
  const TTxtItem* SelectedItem() const;
  void Guarded(const std::function<void()>& work);

  TDMMain& dm_;
  std::unique_ptr<TTextbausteine> FData;
  bool FFilling = false;
};

// Registers the window behind the main window's "Textbausteine" action.
void RegisterTextbausteine();

}  // namespace kelmoria
