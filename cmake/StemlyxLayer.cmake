# stemlyx_layer(<name> DEPS <libs...>)
# Builds the static library stemlyx_<name> from every source of the calling
# folder and its sub-folders.
function(stemlyx_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(stemlyx_${name} STATIC ${srcs})
  target_include_directories(stemlyx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(stemlyx_${name} PUBLIC ${L_DEPS})
  target_compile_definitions(stemlyx_${name} PUBLIC
    STEMLYX_VERSION="${PROJECT_VERSION}")
endfunction()
