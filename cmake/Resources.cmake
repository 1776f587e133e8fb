# Embeds the files under resources/ into the program as data, so an installed binary
# needs no data directory. The table is generated at build time by cmake/EmbedFiles.cmake.
function(telvora_embed_resources target root)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${root} ${root}/strings/* ${root}/dialogs/* ${root}/menus/* ${root}/help/* ${root}/keymaps/* ${root}/data/*)
  list(SORT files)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_resources.cpp)
  set(deps)
  foreach(f ${files})
    list(APPEND deps ${root}/${f})
  endforeach()
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DFILES=${joined} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding resources" VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
