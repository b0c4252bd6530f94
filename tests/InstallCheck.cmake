# Installs into a scratch prefix and checks that the program, its desktop
# entry and its icon land where a desktop's application menu finds them.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(f bin/kelvaro bin/kelvaro-cli bin/kelvaro-open share/applications/kelvaro.desktop
    share/icons/hicolor/256x256/apps/kelvaro.png share/icons/hicolor/16x16/apps/kelvaro.png
    share/icons/hicolor/scalable/apps/kelvaro.svg share/metainfo/org.kelvaro.Kelvaro.metainfo.xml
    share/man/man1/kelvaro.1.gz share/man/man1/kelvaro-cli.1.gz share/man/man1/kelvaro-open.1.gz
    share/bash-completion/completions/kelvaro-cli share/doc/kelvaro/copyright share/doc/kelvaro/changelog.gz
    share/kelvaro/kelvaro-manual.html share/doc/kelvaro/kelvaro-manual.html libexec/kelvaro/kelvaro-cli-full)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ "${prefix}/share/applications/kelvaro.desktop" entry)
foreach(line "Exec=kelvaro-open %f" "Icon=kelvaro" "Type=Application" "MimeType=image/jpeg;" "image/x-adobe-dng;")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
# The manual among the program's own files, which a system without
# /usr/share/doc keeps; the documents only link to it.
if(NOT IS_SYMLINK "${prefix}/share/doc/kelvaro/kelvaro-manual.html")
  message(FATAL_ERROR "share/doc/kelvaro/kelvaro-manual.html is no link to the manual")
endif()
# Each man page calls its own program in its synopsis and tells its own text.
foreach(page "kelvaro|\\fBkelvaro\\fR\n|reads no arguments|kelvaro\\-open \\-\\-help"
             "kelvaro-open|\\fBkelvaro\\-open\\fR PHOTO\n\\fBkelvaro\\-open\\fR \\-\\-help\n|Exit codes of kelvaro\\-open|kelvaro\\-cli grid"
             "kelvaro-cli|\\fBkelvaro\\-cli scope\\fR PHOTO \\-\\-kind K|Exit codes: 0 done|kelvaro\\-open PHOTO")
  string(REPLACE "|" ";" page "${page}")
  list(GET page 0 name)
  list(GET page 1 synopsis)
  list(GET page 2 own)
  list(GET page 3 other)
  execute_process(COMMAND gzip -dc "${prefix}/share/man/man1/${name}.1.gz" OUTPUT_VARIABLE roff RESULT_VARIABLE result)
  string(REGEX MATCH "\n\\.SH SYNOPSIS\n.*\n\\.SH DESCRIPTION\n" calls "${roff}")
  string(FIND "${calls}" "\n${synopsis}" at_synopsis)
  string(FIND "${roff}" "${own}" at_own)
  string(FIND "${roff}" "${other}" at_other)
  if(NOT result EQUAL 0 OR at_synopsis EQUAL -1 OR at_own EQUAL -1 OR NOT at_other EQUAL -1)
    message(FATAL_ERROR "${name}(1) lacks its synopsis (${synopsis}) or its own text (${own}), or has another's (${other}):\n${roff}")
  endif()
endforeach()
# The build keeps the manual beside the program, where Help > Manual looks.
if(NOT EXISTS "${BUILD_DIR}/app/kelvaro-manual.html")
  message(FATAL_ERROR "the build has no manual beside the program")
endif()
# The installed tool finds its other half: a grid of a PNG goes through it.
file(WRITE "${prefix}/tiny.ppm" "P3\n1 1\n255\n255 0 0\n")
execute_process(COMMAND "${prefix}/bin/kelvaro-cli" grid "${prefix}/tiny.ppm" --resolution 10
  RESULT_VARIABLE result OUTPUT_VARIABLE csv ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT csv STREQUAL "cell,r,g,b,pixels,share\n900,9,0,0,1,10000\n")
  message(FATAL_ERROR "the installed kelvaro-cli does not work: ${result} ${csv} ${err}")
endif()
# The launcher: its help, and a refusal without a photo (neither starts the program).
execute_process(COMMAND "${prefix}/bin/kelvaro-open" --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
string(FIND "${help}" "kelvaro-open PHOTO" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "kelvaro-open --help: ${result} ${help}")
endif()
execute_process(COMMAND "${prefix}/bin/kelvaro-open" RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 2 OR NOT err MATCHES "no photo named")
  message(FATAL_ERROR "kelvaro-open without a photo: ${result} ${err}")
endif()
# The completion knows every command of the tool.
file(READ "${prefix}/share/bash-completion/completions/kelvaro-cli" completion)
foreach(word "grid mask" "palette" "gamut" "--space) COMPREPLY=($(compgen -W \"rgb hsv lab oklab lch oklch\"")
  string(FIND "${completion}" "${word}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the completion lacks ${word}")
  endif()
endforeach()
