# Writes a C++ source holding the catalogue scripts. -DOUT=... -DSQL_DIR=...
include(${CMAKE_CURRENT_LIST_DIR}/../EmbedGroup.cmake)
append_group(text ${SQL_DIR})
file(WRITE ${OUT}.tmp "// Generated from db/catalogue; do not edit.\n#include \"CatalogueSchema.h\"\n\nnamespace kelmoria::db {\n\nconst std::vector<TCatalogueScript>& CatalogueScripts() {\n  static const std::vector<TCatalogueScript> scripts = {\n${text}  };\n  return scripts;\n}\n\n}  // namespace kelmoria::db\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
