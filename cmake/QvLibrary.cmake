# moc's step runs again only when a file it read last time changed, and the list
# files of the target's folder count among those, so a header that a re-glob added
# would stay unscanned. The target's sources, written as a list file of its folder
# that changes only when they do, make that step look again.
function(qv_moc_follows_sources target)
  get_target_property(_src ${target} SOURCES)
  list(JOIN _src "\n#   " _text)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.cmake)
  file(CONFIGURE OUTPUT ${_list} CONTENT "# The sources of ${target}:\n#   ${_text}\n" @ONLY)
  include(${_list})
endfunction()

# One static library per source folder. Every .cpp/.h/.qrc in the folder
# belongs to it, so adding a file needs no edit here.
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # At the end of the folder, so that sources added after this call count too.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qv_moc_follows_sources [[${name}]])")
endfunction()
