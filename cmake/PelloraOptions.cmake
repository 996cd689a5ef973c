# Warnings and sanitizers for the project's own targets.
add_library(pellora_options INTERFACE)
target_compile_options(pellora_options INTERFACE -Wall -Wextra)
target_include_directories(pellora_options INTERFACE ${PROJECT_SOURCE_DIR})

if(PELLORA_SANITIZE)
  string(REPLACE "," ";" _sanitizers "${PELLORA_SANITIZE}")
  foreach(_s IN LISTS _sanitizers)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# pellora_library(NAME SOURCES...) declares one folder's library with the shared options.
function(pellora_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC pellora_options)
endfunction()
