#pragma once
// The document editor: one document's lines (the line page), its head,
// addresses, representative, conditions and notes; the read-only decision,
// the editing mark, the close question and the final save.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Undo.h"
#include "UnitDMVorgang.h"
#include "UnitFrmModalMDI.h"
#include "UnitVorgangDialogs.h"

class QAction;
class QLabel;
class QMdiArea;

namespace kelmoria {

class TDMMain;
class TDMVorgangKondition;
class TDMVZ;
class TFrameVorgangszeilen;
class TFrameqvoPlanungBasis;
struct TDeleteRequest;

class TFormVorgangEdit : public TFrmModalMDI {
  Q_OBJECT
 public:
  // dialogs: the modules' questions and windows (none: real windows).
  // mdiArea: the planning-only mode's one window inside the main window.
  TFormVorgangEdit(TDMMain& dm, QWidget* owner = nullptr, TVorgangDialogs* dialogs = nullptr,
                   QMdiArea* mdiArea = nullptr);
  ~TFormVorgangEdit() override;

  // Stores the ID; a modal editor loads when it is first shown, the main
  // window's child at once.
  void OpenVorgang(const std::string& vorgangID);
  void LoadVorgang();
  void UpdateCaption();
  bool IsModified() const;
  // canClose and result (1 OK, 2 changes discarded) as the close question decided.
  void QuerySave(bool& canClose, int& result, bool final);
  void Save(bool final, bool save);
  // A customer order, delivery note or invoice with a stockable article without supplier: asks whether to
  // store it all the same (the line stays out of purchasing); false when the user said No.
  bool OhneLieferantBestaetigt();
  bool NurLesen() const { return head_->NurLesen; }

  // handlers of the line page's events
  void SaveClick();
  void ExitClick();
  void DeleteClick(const TDeleteRequest& r);
  // Without line IDs the lines of the graphics, in position order.
  void FastCopyClick(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs);
  // The remembered lines duplicated and their graphics cloned: one undo step "Einfügen".
  void FastPasteClick();
  // Lines and block of the graphics into the line module's copy buffer;
  // an empty block is taken from the planning.
  void CopyClick(const TUIDArray& vzIDs, const TIntegerDynArray& grafikIDs, const db::TBytes& block);
  // The copy buffer's lines and graphics into the document: one undo step "Einfügen".
  void PasteClick(bool userInsert);
  // The planner duplicated graphics: their lines follow.
  void CloneClick(const TIntegerDynArray& neu, const TIntegerDynArray& alt);
  // The planning-only mode's file commands; each does nothing in the sales
  // mode. Open with an empty name lets the user choose the file.
  void NewClick();
  void OpenClick(const std::string& dateiName);
  void SaveAsClick();
  // The working document's file; empty while it was never saved.
  const std::string& DateiName() const { return dateiName_; }
  // The file to open (speichern false) or to save to; empty when cancelled. Tests answer.
  std::function<std::string(bool speichern)> WaehleDatei;
  void KopfClick();
  void KundeClick();
  // "Kundenadresse wechseln": the list's customer change, after the head's
  // pending changes are saved so the two transactions never wait on each other.
  void ChangeKundeClick();
  void EigeneAdresseClick();
  void VertreterClick();
  void VertreterAddClick();
  void VertreterRemoveClick();
  void KonditionenClick();
  void PrintClick(bool bestellung);
  void UpdateVertreterActions();
  // 1 the lines, every other index the planning (when there is a planner).
  void SwitchView(int index);
  // The graphics' labels from their lines, as the planner's label setting asks.
  void Refresh2DBeschriftung();

  TDMVorgang& Head() { return *head_; }
  // "Vorgang wandeln": the editor closed to convert its document.
  bool WandelnGewuenscht() const { return wandeln_; }
  QAction* A_Wandeln;
  TFrameVorgangszeilen* FrameVorgangszeilen1;
  // The document's planning; nullptr without a planner in the program.
  TFrameqvoPlanungBasis* FrameqvoPlanung1 = nullptr;
  QWidget* PanelNurLesen;
  QLabel* LabelNurLesen;
  TUndo Undo;
  // The questions of the editor; tests answer them. Ask: the modal result.
  std::function<int(const QString& text, unsigned buttons)> Ask;
  // Added to the buttons of Ask: the text is a warning (shown as one).
  static constexpr unsigned kWarnung = 1u << 30;
  // Modal windows opened by the editor; tests replace the runner.
  std::function<int(QDialog* dialog)> RunDialog;
  // The ordering wizard on the document, run when a customer order, delivery note or invoice closes with lines
  // still to hand over to purchasing (through RunDialog).
  std::function<void(const std::string& vorgangID)> BestellenWizzard;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  void Guarded(const std::function<void()>& work);
  void Warnung(const std::string& text);
  int Run(QDialog& d);
  static bool NurPlanung();
  // The inserted lines as an insert item of the open undo step.
  void EinfuegungMerken(TDMVZ& vz, const TUIDArray& vzIDs);
  // ... and the step closed; the document counts as changed.
  void EinfuegenAbschliessen(TDMVZ& vz, const TUIDArray& vzIDs);
  // Another working document into the editor.
  void LadeNeu(const TUID& vorgangID);
  TDMMain& dm_;
  TVorgangDialogsUI ownDialogs_;
  TVorgangDialogs& dialogs_;
  std::unique_ptr<TDMVorgang> head_;
  std::unique_ptr<TDMVorgangKondition> kondition_;
  TUID vorgangID_;
  bool loaded_ = false;
  bool closing_ = false;
  bool wandeln_ = false;
  TUIDArray fastCopyIDs_;
  TIntegerDynArray fastCopyGrafik_;
  std::string dateiName_;
  // the texture answer of the planning file (planning-only mode)
  std::optional<bool> texturen_;
  TUndoAction undoAction_;
};

// After an editor closed: the purchasing window, when the ordering wizard's question to switch there was
// answered with Yes (the main window's request, which this clears).
void BestellwesenWennGewuenscht();

// Opens the editor modally on the document; the modal result (1 OK, 2 discarded).
int BearbeiteVorgang(TDMMain& dm, const std::string& vorgangID, QWidget* owner = nullptr);

}  // namespace kelmoria
