# append_group(<var> <dir>): the C++ initialisers of the SQL scripts of a
# folder, in name order, for the generated sources of the schemas.
function(append_group var dir)
  file(GLOB files ${dir}/*.sql)
  list(SORT files)
  set(text "")
  foreach(f IN LISTS files)
    file(READ ${f} content)
    get_filename_component(name ${f} NAME)
    string(APPEND text "  {\"${name}\", R\"kelmoria_sql(${content})kelmoria_sql\"},\n")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
