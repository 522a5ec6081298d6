cmake_minimum_required(VERSION 3.25)
# Writes the README that the Linux package installs in
# /usr/share/doc/quildor: the user's part of the project's README.md (what
# Quildor does, installing, the window, the command line, what a failure
# leaves), without what points into the source tree, which the package does
# not hold: the commands of a checkout above "## What it does", the
# screenshots of docs/, and the line on scripts/package. A link that is
# left keeps its text. Fails if a link or a picture is still there.
#   cmake -DINPUT=README.md -DOUTPUT=README.md -P InstalledReadme.cmake
foreach(variable INPUT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "InstalledReadme.cmake needs -D${variable}=...")
  endif()
endforeach()
file(READ ${INPUT} readme)
string(FIND "${readme}" "\n## What it does\n" start)
if(start LESS 0)
  message(FATAL_ERROR "${INPUT}: no section \"## What it does\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 readme)
# The screenshots: their tables and the line that introduces the second.
string(REGEX REPLACE "\n\\|[^\n]*" "" readme "${readme}")
string(REPLACE "\nAt 150 %:\n" "\n" readme "${readme}")
string(REGEX REPLACE "\n`scripts/[^\n]*\n" "\n" readme "${readme}")
string(REGEX REPLACE "\n\n\n+" "\n\n" readme "${readme}")
string(REGEX REPLACE "\\[([^]\n]*)\\]\\([^)\n]*\\)" "\\1" readme "${readme}")
if(readme MATCHES "\\]\\(|!\\[|docs/")
  message(FATAL_ERROR "${INPUT}: the installed README would still point into the source tree")
endif()
file(WRITE ${OUTPUT} "# Quildor

The window `quildor` and the converter `quildor-convert`, from the Debian
package quildor. Their manual pages, `man quildor` and `man quildor-convert`,
have the details; the licence is in /usr/share/doc/quildor/copyright.
${readme}")
