# Run by cpack -G DEB once the files are staged, before they are packed: what Debian's own tools
# (dh_strip, dh_shlibdeps, dh_lintian, dpkg-buildpackage) would do to them.
# - The changelog's date is the time stamp of every file and of the archive (SOURCE_DATE_EPOCH),
#   so that two packagings of one build give the same bytes.
# - The programs lose the .comment section (the compiler's name and version) as dh_strip strips it.
# - The library packages they need come from dpkg-shlibdeps, run on the programs alone: cpack's own
#   search starts `file` once for every packaged file, hundreds of processes for one program.
# - The lintian overrides go where lintian looks for them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_PELLORA_CHANGELOG} -S Timestamp
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0 OR NOT _epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "dpkg-parsechangelog cannot read the date of ${CPACK_PELLORA_CHANGELOG}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${_epoch})
endif()

set(_root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB _programs ${_root}/bin/*)
if(NOT _programs)
  message(FATAL_ERROR "No program staged in ${_root}/bin")
endif()
foreach(_program IN LISTS _programs)
  execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment --remove-section=.note ${_program}
                  RESULT_VARIABLE _status ERROR_VARIABLE _error)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "objcopy ${_program}: ${_error}")
  endif()
endforeach()

# dpkg-shlibdeps wants a debian/control beside it; it is made outside the staged tree.
set(_scratch ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(MAKE_DIRECTORY ${_scratch}/debian)
file(WRITE ${_scratch}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O ${_programs}
                WORKING_DIRECTORY ${_scratch}
                OUTPUT_VARIABLE _found ERROR_VARIABLE _error RESULT_VARIABLE _status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${_scratch})
if(NOT _status EQUAL 0 OR NOT _found MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps ${_programs}: ${_error}")
endif()
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${CPACK_DEBIAN_PACKAGE_DEPENDS} "${CMAKE_MATCH_1}")

# An override of a spelling tag is kept only where a program holds the word (lintian notes an
# override that silences nothing); the comments above it go with the next override kept.
file(STRINGS ${CPACK_PELLORA_LINTIAN_OVERRIDES} _lines)
set(_overrides "")
set(_comments "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^#" OR _line STREQUAL "")
    string(APPEND _comments "${_line}\n")
    continue()
  endif()
  if(_line MATCHES "^spelling-error-in-binary ([^ ]+) ")
    set(_word ${CMAKE_MATCH_1})
    set(_found "")
    foreach(_program IN LISTS _programs)
      if(NOT _found)
        file(STRINGS ${_program} _found REGEX "(^|[^A-Za-z])${_word}([^A-Za-z]|$)" LIMIT_COUNT 1)
      endif()
    endforeach()
    if(NOT _found)
      continue()
    endif()
  endif()
  string(APPEND _overrides "${_comments}${_line}\n")
  set(_comments "")
endforeach()
file(WRITE ${_root}/share/lintian/overrides/${CPACK_PACKAGE_NAME} "${_overrides}")
