/*
 * Takes back changes to document lines by calling the line module that the undo data refers to. A
 * receiver casts the data to its own class, does nothing if that fails, and then works on the data
 * object rather than on itself. TUndoVZ serves insertion, change and deletion; the other receivers
 * answer only to operation 2.
 */
#include "UnitUndoVZ.h"

#include "UnitDMVZ.h"

namespace kelmoria {

void TUndoVZ::Undo(std::uint8_t Operation, int Value, TUndoData* Data) {
  auto* d = dynamic_cast<TUndoVZ*>(Data);
  if (!d) return;
  TDMVZ& o = d->Owner;
  // The export slot may be unset; ex is then null and the branches that import saved lines do
  // nothing.
  IVorgangExport* ex = SharedSlots().Export ? SharedSlots().Export() : nullptr;
  switch (Operation) {
    case 1:
      o.DeleteVorgangszeilen(d->VZIDs, "", "");
      return;
    case 2:
      // The filled fields tell the kind of change and the first match wins, so a receiver should
      // carry a single change. -1 means unset, so a position or graphic of 0 still counts.
      if (d->AltePosition != -1) {
        o.MoveVorgangszeile(d->MoveVZID, -1, d->AltePosition, false);
        o.ReloadLocate(d->MoveVZID);
      } else if (d->ZugewieseneGrafik != -1) {
        o.GrafikLoesen(d->ZugewieseneGrafik, d->ZugewiesenerArtikel);
        if (o.FrameqvoPlanung) o.FrameqvoPlanung->SetGrafikBeschriftung(d->ZugewieseneGrafik, "");
        o.RefreshCurrent();
      } else if (d->AbgetrennteGrafik != -1) {
        o.GrafikZuweisen(d->AbgetrennteGrafik, d->AbgetrennteVZID, d->AbgetrennterArtikel, d->AbgetrenntesBild);
        o.RefreshCurrent();
      } else if (!d->TxtID.empty() && !d->AlterKurztext.empty()) {
        o.UpdateKurztext(d->TxtID, d->AlterKurztext);
        o.RefreshCurrent();
      } else if (!d->TxtID.empty() && d->AlterText) {
        // AlterText is optional so that a former text that was empty can be restored too.
        o.UpdateText(d->TxtID, d->AlterText);
        o.RefreshCurrent();
      } else if (!d->ArtikelVZID.empty() && d->Artikel) {
        o.UpdateFOSArtikel(*d->Artikel, d->ArtikelVZID, "", true);
        o.ReloadLocate(d->ArtikelVZID);
      } else if (d->EditedLines && !d->EditedLines->empty() && ex) {
        TVZGrafikIDArray ids;
        ex->ImportVorgangszeilen(o.Transaction(), 0, ids, *d->EditedLines, o.GetVorgangID());
        o.RefreshCurrent();
      }
      return;
    case 3:
      if (d->DeletedLines && !d->DeletedLines->empty() && ex) {
        TVZGrafikIDArray ids;
        ex->ImportVorgangszeilen(o.Transaction(), 1, ids, *d->DeletedLines, o.GetVorgangID());
        o.RefreshCurrent();
      }
      return;
    default:
      return;
  }
}

void TUndoVZAlternativ::Undo(std::uint8_t Operation, int Value, TUndoData* Data) {
  auto* d = dynamic_cast<TUndoVZAlternativ*>(Data);
  if (Operation != 2 || !d) return;
  // Rows A, B, C that held true, false, true lead to two calls: A and C are set to true, then B to
  // false.
  d->Restore([&](const TUIDArray& ids, bool v) { d->Owner.SetAlternativ(ids, v, false, ""); });
}

void TUndoVZOptional::Undo(std::uint8_t Operation, int Value, TUndoData* Data) {
  auto* d = dynamic_cast<TUndoVZOptional*>(Data);
  if (Operation != 2 || !d) return;
  d->Restore([&](const TUIDArray& ids, bool v) { d->Owner.SetOptional(ids, v, false, ""); });
}

void TUndoVZSonder::Undo(std::uint8_t Operation, int Value, TUndoData* Data) {
  auto* d = dynamic_cast<TUndoVZSonder*>(Data);
  if (Operation != 2 || !d) return;
  d->Restore([&](const TUIDArray& ids, bool v) { d->Owner.SetSonderanfertigung(ids, v, false, "", ""); });
}

void TUndoVZMultiKalk::Undo(std::uint8_t Operation, int Value, TUndoData* Data) {
  auto* d = dynamic_cast<TUndoVZMultiKalk*>(Data);
  if (Operation != 2 || !d) return;
  // The saved values go back in one call, followed by one refresh.
  d->Owner.SetKalkulationswerte(d->Werte);
  d->Owner.RefreshCurrent();
}

}  // namespace kelmoria
