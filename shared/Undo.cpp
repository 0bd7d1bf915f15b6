#include "Undo.h"

#include "Translation.h"

namespace kelmoria {

void TUndoTransaction::AddItem(std::uint8_t Operation, int Value, TUndoObject* Receiver, std::unique_ptr<TUndoData> Data) {
  auto item = std::make_unique<TUndoItem>();
  item->Operation = Operation;
  item->Value = Value;
  item->Receiver = Receiver;
  item->Data = std::move(Data);
  Items.push_back(std::move(item));
}

void TUndoTransaction::Undo() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it)
    if ((*it)->Receiver) (*it)->Receiver->Undo((*it)->Operation, (*it)->Value, (*it)->Data.get());
}

void TUndo::BeginTransaction(const std::string& Name) {
  // An open transaction stays as an ordinary entry behind the new one. The
  // oldest step makes room only once the new one records something (see
  // AddItem): an empty step leaves a full history as it was.
  Transactions.push_back(std::make_unique<TUndoTransaction>(Name));
  CurrentTransaction = Transactions.back().get();
}

void TUndo::AddItem(std::uint8_t Operation, int Value, TUndoObject* Receiver, std::unique_ptr<TUndoData> Data) {
  if (!CurrentTransaction) return;  // Data goes with the argument
  if (CurrentTransaction->Count() == 0)
    while (static_cast<int>(Transactions.size()) > MaxCount) Transactions.erase(Transactions.begin());
  CurrentTransaction->AddItem(Operation, Value, Receiver, std::move(Data));
  Modified = true;
}

void TUndo::EndTransaction() {
  if (!CurrentTransaction) return;
  if (CurrentTransaction->Count() == 0) Transactions.pop_back();
  CurrentTransaction = nullptr;
  UpdateAction();
}

void TUndo::CancelTransaction() {
  if (!CurrentTransaction) return;
  CurrentTransaction = nullptr;
  Transactions.pop_back();
}

void TUndo::Undo() {
  if (CurrentTransaction || Transactions.empty()) return;
  if (OnBeforeUndo) OnBeforeUndo();
  // Taken out first, so a receiver that looks at the history sees it gone.
  std::unique_ptr<TUndoTransaction> newest = std::move(Transactions.back());
  Transactions.pop_back();
  newest->Undo();
  newest.reset();
  UpdateAction();
  Modified = true;
}

void TUndo::Clear() {
  CancelTransaction();
  Transactions.clear();
  Modified = false;
  UpdateAction();
}

void TUndo::SetUndoAction(TUndoAction* Action) {
  UndoAction = Action;
  UpdateAction();
}

void TUndo::UpdateAction() {
  if (!UndoAction) return;
  const std::string word = Translate("Rückgängig");  // in the language in force now
  if (Transactions.empty() || CurrentTransaction) {
    UndoAction->Caption = word;
    UndoAction->Enabled = false;
  } else {
    UndoAction->Caption = word + " - " + Transactions.back()->Name;
    UndoAction->Enabled = true;
  }
  UndoAction->Hint = UndoAction->Caption;
  if (UndoAction->OnUpdate) UndoAction->OnUpdate(*UndoAction);
}

}  // namespace kelmoria
