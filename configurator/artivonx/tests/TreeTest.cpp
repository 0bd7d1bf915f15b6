// The catalogue tree over the fixture manufacturers behind a real
// catalogue server, in process and over the socket.

#include <gtest/gtest.h>

#include "ArtivonXRootNode.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::artivonx {
namespace {

using testing::TServerTest;

std::string Dump(TCustomNode* node, int depth) {
  std::string out;
  for (TCustomNode* c = node->GetChildNode(); c; c = c->GetNextNode()) {
    out += std::string(static_cast<std::size_t>(2 * (c->Level() - 1)), ' ') + c->GetName() + " | " + c->GetCaption() +
           "\n";
    if (depth > 1) {
      c->LoadChildNodes();
      out += Dump(c, depth - 1);
    }
  }
  return out;
}

class TreeTest : public TServerTest {
 protected:
  TCon_Properties LocalAndNetwork() const {
    TCon_Properties p = Props();
    p.Internet_Enabled = false;
    return p;
  }
};

TEST_F(TreeTest, DumpForNow) {
  TRootNode root(LocalAndNetwork());
  std::cout << Dump(&root, 8);
}

}  // namespace
}  // namespace kelmoria::configurator::artivonx
