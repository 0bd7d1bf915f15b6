#pragma once
// The undo history shared in kind by the planner and the order editor: a
// bounded list of named transactions of undo items. An item calls its
// receiver, which puts one earlier state back; the history knows nothing
// of what it undoes. There is no redo.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

// Anything an undo item owns as its data.
class TUndoData {
 public:
  virtual ~TUndoData() = default;
};

class TUndoObject : public TUndoData {
 public:
  virtual void Undo(std::uint8_t Operation, int Value, TUndoData* Data) = 0;
  virtual void Redo() {}
};

struct TUndoItem {
  std::uint8_t Operation = 0;
  int Value = 0;
  TUndoObject* Receiver = nullptr;  // not owned, unless it is Data as well
  std::unique_ptr<TUndoData> Data;
};

class TUndoTransaction {
 public:
  explicit TUndoTransaction(std::string name) : Name(std::move(name)) {}
  std::string Name;
  std::vector<std::unique_ptr<TUndoItem>> Items;

  void AddItem(std::uint8_t Operation, int Value, TUndoObject* Receiver, std::unique_ptr<TUndoData> Data);
  // Calls the receivers from the last item to the first.
  void Undo();
  int Count() const { return static_cast<int>(Items.size()); }
};

// The state an undo action mirrors; the window binds its action to it.
struct TUndoAction {
  std::string Caption;
  std::string Hint;
  bool Enabled = false;
  std::function<void(const TUndoAction&)> OnUpdate;
};

class TUndo {
 public:
  TUndo() = default;
  TUndo(const TUndo&) = delete;
  TUndo& operator=(const TUndo&) = delete;

  const int MaxCount = 10;

  void BeginTransaction(const std::string& Name);
  // Without an open transaction Data is freed and nothing is recorded.
  void AddItem(std::uint8_t Operation, int Value, TUndoObject* Receiver, std::unique_ptr<TUndoData> Data);
  // The receiver is the data as well: the item owns it.
  template <class T>
  void AddItem(std::uint8_t Operation, int Value, std::unique_ptr<T> ReceiverAndData) {
    TUndoObject* r = ReceiverAndData.get();
    AddItem(Operation, Value, r, std::move(ReceiverAndData));
  }
  void EndTransaction();
  void CancelTransaction();
  bool InTransaction() const { return CurrentTransaction != nullptr; }
  void Undo();
  void Clear();
  void SetUndoAction(TUndoAction* Action);
  void UpdateAction();
  void SetModified(bool Value) { Modified = Value; }

  std::vector<std::unique_ptr<TUndoTransaction>> Transactions;  // oldest first
  TUndoTransaction* CurrentTransaction = nullptr;
  TUndoAction* UndoAction = nullptr;
  bool Modified = false;
  // Called before an undo puts anything back: a window sharing the history
  // lets go of what the step may take away (its selection, say).
  std::function<void()> OnBeforeUndo;
};

}  // namespace kelmoria
