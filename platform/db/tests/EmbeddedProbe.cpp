// Creates and reads an embedded database as the user it runs as; prints
// the lock folder the engine was given. Used by the tests of two users.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Database.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    kelmoria::db::TAttachment att;
    kelmoria::db::TConnectParams p;
    p.Database = argv[1];
    p.User = "QVO_ADMIN";
    att.CreateDatabase(p);
    att.ExecuteImmediate("create table T (N integer)");
    att.ExecuteImmediate("insert into T values (7)");
    att.Disconnect();
    att.Connect(p);
    kelmoria::db::TTransaction tr(&att);
    tr.Start();
    kelmoria::db::TStatement st(&tr, "select N from T");
    if (!st.Open() || st.Field(0).AsInt32() != 7) return 3;
    st.Close();
    tr.Commit();
    const char* lock = std::getenv("FIREBIRD_LOCK");
    std::printf("%s\n", lock ? lock : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
