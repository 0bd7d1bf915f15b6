#pragma once
// Base of the sales frames: standard look and translation at creation, and
// a read-only switch for the whole frame.

#include "UnitStandardLook.h"

namespace kelmoria {

class TAbstractFrame : public TFrame {
  Q_OBJECT
  Q_PROPERTY(bool NurLesen READ NurLesen WRITE SetNurLesen)
 public:
  explicit TAbstractFrame(QWidget* Owner = nullptr);

  bool NurLesen() const { return FNurLesen; }
  // Edits, combo boxes, spin edits, memos, check boxes and date pickers
  // become read-only, speed buttons disabled; only the frame's own
  // controls, not those of frames inside it.
  void SetNurLesen(bool Value);

 protected:
  // Descendants build their controls first and then call this, so the
  // look and the translation reach them.
  void FinishCreate();

 private:
  bool FNurLesen = false;
};

}  // namespace kelmoria
