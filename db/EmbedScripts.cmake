# Writes a C++ source that holds the SQL scripts, so the installed programs
# need no source tree. Called with -DOUT=... -DTENANT_DIR=... -DLIST_DIR=...
include(${CMAKE_CURRENT_LIST_DIR}/EmbedGroup.cmake)
append_group(tenant ${TENANT_DIR})
append_group(list ${LIST_DIR})
file(WRITE ${OUT}.tmp "// Generated from db/tenant and db/tenant-list; do not edit.\n#include \"TenantSchema.h\"\n\nnamespace kelmoria::db {\n\nconst std::vector<TSchemaScript>& TenantScripts() {\n  static const std::vector<TSchemaScript> scripts = {\n${tenant}  };\n  return scripts;\n}\n\nconst std::vector<TSchemaScript>& TenantListScripts() {\n  static const std::vector<TSchemaScript> scripts = {\n${list}  };\n  return scripts;\n}\n\n}  // namespace kelmoria::db\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
