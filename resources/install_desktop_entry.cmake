# Run by `cmake --install`: writes the desktop entry and its launcher for
# the prefix being installed to (which --prefix may change after the
# build), then installs them. Expects VORN_RESOURCES (this folder),
# VORN_STAGING (a folder of the build to write them in first) and the
# GNUInstallDirs folders VORN_BINDIR, VORN_DATADIR and VORN_LIBEXECDIR.

set(prefix "${CMAKE_INSTALL_PREFIX}")
# A GNUInstallDirs folder under the prefix, unless it was given whole.
function(under_prefix out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
under_prefix(bindir "${VORN_BINDIR}")
under_prefix(datadir "${VORN_DATADIR}")
under_prefix(libexecdir "${VORN_LIBEXECDIR}")
set(launcher "${libexecdir}/vorn/vorn-menu")

# A path as one word of a shell script: in single quotes, with each quote
# of its own closed, escaped and reopened.
function(shell_word out path)
  string(REPLACE "'" "'\\''" quoted "${path}")
  set(${out} "'${quoted}'" PARENT_SCOPE)
endfunction()

# A path as one argument of an Exec key: in double quotes, with the
# characters the desktop entry format reserves there escaped by a backslash,
# that backslash itself written doubled (the value's own escaping), and a
# per cent sign doubled (field codes).
function(exec_word out path)
  set(escaped "")
  string(LENGTH "${path}" n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last})
    string(SUBSTRING "${path}" ${i} 1 c)
    if(c STREQUAL "\"" OR c STREQUAL "`" OR c STREQUAL "$" OR c STREQUAL "\\")
      string(APPEND escaped "\\\\${c}")
    elseif(c STREQUAL "%")
      string(APPEND escaped "%%")
    else()
      string(APPEND escaped "${c}")
    endif()
  endforeach()
  set(${out} "\"${escaped}\"" PARENT_SCOPE)
endfunction()

shell_word(VORN_BINARY "${bindir}/vorn")
shell_word(VORN_DIALS "${datadir}/vorn/dials")
exec_word(VORN_EXEC "${launcher}")

# A staging folder per prefix: installs to two prefixes at once (the tests
# do that) must not write each other's files.
string(MD5 prefix_id "$ENV{DESTDIR}${prefix}")
set(staging "${VORN_STAGING}/install-${prefix_id}")
configure_file("${VORN_RESOURCES}/vorn-menu.in" "${staging}/vorn-menu" @ONLY)
configure_file("${VORN_RESOURCES}/vorn.desktop.in" "${staging}/vorn.desktop" @ONLY)
file(INSTALL DESTINATION "${libexecdir}/vorn" TYPE PROGRAM FILES "${staging}/vorn-menu")
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${staging}/vorn.desktop")
