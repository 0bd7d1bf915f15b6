#pragma once
// Room finding: a closed loop of walls around a clicked point of the floor
// plan, found by a best-first search over the floor's wall graph. A search
// node is a path of node indices from the start node; a path that comes
// back to the start and encloses the point is the room. The cost of a
// path grows with its running mean distance from the start and with the
// area its nodes span, so the small loop next to the start is found first.

#include <memory>
#include <vector>

namespace kelmoria {

class TGLFloor;

class TBaseNode {
 public:
  virtual ~TBaseNode() = default;
  int Depth = 0;
  bool Goal = false;
  virtual int Value() const = 0;
};

class TKnoten : public TBaseNode {
 public:
  explicit TKnoten(const TKnoten* Parent = nullptr);
  int Index = -1;
  int ParentIndex = 0;
  // The node indices visited after the start, ending with this node's own
  // (empty for the start node).
  std::vector<int> Path;
  int F = -1;  // -1 while not evaluated
  int ParentG = 0;
  int G = 0;
  int Value() const override { return 0; }
};

class TSuchproblem {
 public:
  TSuchproblem();
  virtual ~TSuchproblem() = default;
  TSuchproblem(TSuchproblem&&) = default;
  TSuchproblem& operator=(TSuchproblem&&) = default;
  std::unique_ptr<TKnoten> StartNode;
  // Owned by the search procedure's open list: read its path before the
  // procedure goes (it is cleared then).
  TKnoten* ResultNode = nullptr;
  virtual std::vector<std::unique_ptr<TKnoten>> Successors(const TKnoten* Node) = 0;
  virtual bool GoalTest(TKnoten* Node) = 0;
  virtual int Evaluate(TKnoten* Node) = 0;
};

class TRaumsuche : public TSuchproblem {
 public:
  // One entry per wall: its first and its second node index.
  std::vector<int> WallStarts, WallEnds;
  // The floor's node points (x, y, z of its node list).
  std::vector<float> NodeX, NodeY, NodeZ;
  // The clicked point in the floor's coordinates.
  float PointX = 0, PointZ = 0;

  // Fills the wall lists from the floor's walls in child order, and the
  // node points from its node list.
  void SetFloor(const TGLFloor& Floor);
  int StartIndex() const { return StartNode->Index; }

  std::vector<std::unique_ptr<TKnoten>> Successors(const TKnoten* Node) override;
  bool GoalTest(TKnoten* Node) override;
  int Evaluate(TKnoten* Node) override;

 private:
  bool ValidNode(int I) const { return I >= 0 && static_cast<std::size_t>(I) < NodeX.size() && static_cast<std::size_t>(I) < NodeZ.size(); }
};

class TSuchverfahren {
 public:
  explicit TSuchverfahren(TSuchproblem& Problem);
  virtual ~TSuchverfahren();
  TSuchverfahren(const TSuchverfahren&) = delete;
  TSuchverfahren& operator=(const TSuchverfahren&) = delete;
  // Nodes waiting to be examined, in insertion order; all but the
  // problem's start node belong to the procedure.
  std::vector<TKnoten*> Open;
  TSuchproblem& Problem;
  // Expansions after which a run gives up without a result: the number of
  // simple paths grows quickly with the walls, and the editor must answer.
  long long MaxExpansions = 200000;
  virtual void Expand(TKnoten* Node) = 0;
  virtual void Run();

 protected:
  void Release(TKnoten* Node);
  long long expansions_ = 0;
};

class TBestFirstSearch : public TSuchverfahren {
 public:
  using TSuchverfahren::TSuchverfahren;
  void Expand(TKnoten* Node) override;
  void Run() override;
};

// Even-odd crossing test of the point against the polygon of the nodes.
bool PointInLoop(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z, float PX, float PZ);
double LoopArea(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z);

}  // namespace kelmoria
