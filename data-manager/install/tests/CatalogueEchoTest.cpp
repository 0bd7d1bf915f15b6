// The installation check loads the real catalogue server library.
#include <gtest/gtest.h>

#include "CatalogueEcho.h"
#include "TestEnvironment.h"

using kelmoria::datamanager::KataliaAnswersEcho;

TEST(CatalogueEchoTest, TheBuiltServerAnswersAndAMissingOneDoesNot) {
  EXPECT_TRUE(KataliaAnswersEcho(KATALIA_DIR));
  EXPECT_FALSE(KataliaAnswersEcho((kelmoria::testing::TempDir() / "leer").string()));
}
