/*
 * Exercises an undo history in which a step is opened with BeginTransaction, filled through
 * AddItem and closed with EndTransaction, and Undo then plays back the newest step. The history
 * owns the items' data. Two shared records make its work visible: the log shows which receivers
 * were called and in what order, and the alive counter shows when their data was freed. A
 * TUndoAction attached in SetUp mirrors the state as caption, hint and enabled flag.
 */
#include "Undo.h"

#include <gtest/gtest.h>

namespace kelmoria {
namespace {

// Receiver that logs its calls and counts how many of its kind are alive.
struct LogReceiver : TUndoObject {
  // The log is held by reference and must outlive the receiver. A null counter is allowed and
  // means that this receiver is not counted.
  LogReceiver(std::vector<std::string>& log, std::string tag, int* alive) : log(log), tag(std::move(tag)), alive(alive) {
    if (alive) ++*alive;
  }
  ~LogReceiver() override {
    if (alive) --*alive;
  }
  void Undo(std::uint8_t op, int value, TUndoData* data) override {
    // Writes tag, operation and value, for example "Rotation2:1:2:self". The ending appears when
    // the data handed in is the receiver itself, as happens when one object serves as both.
    log.push_back(tag + ":" + std::to_string(op) + ":" + std::to_string(value) + (data == this ? ":self" : ""));
  }
  std::vector<std::string>& log;
  std::string tag;
  int* alive;
};

struct UndoFixture : ::testing::Test {
  TUndo undo;
  TUndoAction action;
  std::vector<std::string> log;
  int alive = 0;
  void SetUp() override { undo.SetUndoAction(&action); }
  // Adds a complete step whose items carry operation 1 and the values 0, 1, 2 and so on, with the
  // value also appended to the tag. The log can thus tell the items apart.
  void Step(const std::string& name, int items = 1) {
    undo.BeginTransaction(name);
    for (int i = 0; i < items; ++i)
      undo.AddItem(1, i, std::make_unique<LogReceiver>(log, name + std::to_string(i), &alive));
    undo.EndTransaction();
  }
};

TEST_F(UndoFixture, ActionMirrorsTheNewestStep) {
  EXPECT_EQ(action.Caption, "Rückgängig");
  EXPECT_FALSE(action.Enabled);
  Step("Löschen");
  EXPECT_EQ(action.Caption, "Rückgängig - Löschen");
  EXPECT_EQ(action.Hint, action.Caption);
  EXPECT_TRUE(action.Enabled);
  EXPECT_TRUE(undo.Modified);

  undo.BeginTransaction("Verschiebung");
  undo.UpdateAction();
  EXPECT_FALSE(action.Enabled);  // while a step is open
  undo.EndTransaction();         // empty: dropped
  EXPECT_EQ(action.Caption, "Rückgängig - Löschen");
  EXPECT_EQ(undo.Transactions.size(), 1u);
}

TEST_F(UndoFixture, ItemsAreUndoneNewestFirstAndFreed) {
  Step("Rotation", 3);
  EXPECT_EQ(alive, 3);
  // The flag is cleared so that the check after Undo shows that undoing counts as a change too.
  undo.SetModified(false);
  undo.Undo();
  EXPECT_EQ(log, (std::vector<std::string>{"Rotation2:1:2:self", "Rotation1:1:1:self", "Rotation0:1:0:self"}));
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(undo.Transactions.empty());
  EXPECT_TRUE(undo.Modified);
  EXPECT_EQ(action.Caption, "Rückgängig");
  EXPECT_FALSE(action.Enabled);
}

TEST_F(UndoFixture, UndoDoesNothingWhileOpenOrEmpty) {
  // With no step to undo, not even the modified flag is touched.
  undo.Undo();
  EXPECT_FALSE(undo.Modified);
  Step("A");
  undo.BeginTransaction("B");
  undo.Undo();
  EXPECT_TRUE(log.empty());
  // The open step B is already in the list, and the finished step A was not undone past it.
  EXPECT_EQ(undo.Transactions.size(), 2u);
}

TEST_F(UndoFixture, HistoryKeepsTheLastTen) {
  for (int i = 1; i <= 10; ++i) Step("S" + std::to_string(i));
  EXPECT_EQ(alive, 10);
  // An empty step leaves a full history as it was.
  undo.BeginTransaction("leer");
  undo.EndTransaction();
  ASSERT_EQ(undo.Transactions.size(), 10u);
  EXPECT_EQ(undo.Transactions.front()->Name, "S1");
  EXPECT_EQ(action.Caption, "Rückgängig - S10");

  Step("S11");
  ASSERT_EQ(undo.Transactions.size(), 10u);
  EXPECT_EQ(undo.Transactions.front()->Name, "S2");
  // Ten receivers lived before, S11 adds one and dropping S1 frees one, so the count stays at ten.
  EXPECT_EQ(alive, 10);  // the first step's data went with it
}

TEST_F(UndoFixture, AddOutsideATransactionFreesTheData) {
  // AddItem takes ownership even when no step is open, so the receiver is gone when the call
  // returns.
  undo.AddItem(2, 0, std::make_unique<LogReceiver>(log, "x", &alive));
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(undo.Modified);
  EXPECT_TRUE(undo.Transactions.empty());
}

TEST_F(UndoFixture, CancelAndClearCallNoReceiver) {
  Step("A");
  undo.BeginTransaction("B");
  undo.AddItem(1, 0, std::make_unique<LogReceiver>(log, "b", &alive));
  undo.CancelTransaction();
  EXPECT_FALSE(undo.InTransaction());
  ASSERT_EQ(undo.Transactions.size(), 1u);
  // Cancelling frees only the data of the open step; the remaining receiver belongs to A.
  EXPECT_EQ(alive, 1);

  undo.BeginTransaction("C");
  undo.AddItem(1, 0, std::make_unique<LogReceiver>(log, "c", &alive));
  // Clear works with a step still open: it drops that step along with the finished ones and resets
  // the modified flag.
  undo.Clear();
  EXPECT_FALSE(undo.InTransaction());
  EXPECT_TRUE(undo.Transactions.empty());
  EXPECT_FALSE(undo.Modified);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(action.Caption, "Rückgängig");
}

TEST_F(UndoFixture, NestedBeginKeepsTheOpenStepAsAnEntry) {
  undo.BeginTransaction("outer");
  undo.AddItem(1, 0, std::make_unique<LogReceiver>(log, "o", &alive));
  undo.BeginTransaction("inner");
  undo.AddItem(1, 0, std::make_unique<LogReceiver>(log, "i", &alive));
  // One EndTransaction is enough after two begins. The second begin left the outer step in the
  // list as an entry of its own, so the two Undo calls below find no open step and play back inner
  // before outer.
  undo.EndTransaction();
  ASSERT_EQ(undo.Transactions.size(), 2u);
  undo.Undo();
  undo.Undo();
  EXPECT_EQ(log, (std::vector<std::string>{"i:1:0:self", "o:1:0:self"}));
}

}  // namespace
}  // namespace kelmoria
