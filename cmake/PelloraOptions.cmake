# Warnings and sanitizers for the project's own targets.
add_library(pellora_options INTERFACE)
target_compile_options(pellora_options INTERFACE -Wall -Wextra)
target_include_directories(pellora_options INTERFACE ${PROJECT_SOURCE_DIR})

# Release builds carry the distribution's hardening, as dpkg-buildflags gives it with hardening=+all:
# fortified library calls, a strong stack protector, format checks, read-only relocations bound at
# start-up, and a position-independent program. Sanitizer and fuzzer builds go without: fortified
# calls get past the sanitizers' own checks. PELLORA_HARDENED says which it is; the flags apply to
# the release configurations only (PELLORA_RELEASE_CONFIG, a generator expression).
set(PELLORA_RELEASE_CONFIG "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
if(PELLORA_SANITIZE OR PELLORA_BUILD_FUZZ)
  set(PELLORA_HARDENED OFF)
else()
  set(PELLORA_HARDENED ON)
  add_compile_options("$<${PELLORA_RELEASE_CONFIG}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${PELLORA_RELEASE_CONFIG}:LINKER:-z,relro,-z,now>")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()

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
