cmake_minimum_required(VERSION 3.25)
# Makes the manual page OUTPUT (gzip -9n) of PROGRAM from its --help and
# --version with help2man: NAME and SOURCE for its name line and footer,
# INCLUDE for the sections that --help leaves to the page. The exit status,
# which --help gives in one line, has a section of its own there, so that
# line is left out of the description.
foreach(variable HELP2MAN GZIP PROGRAM NAME SOURCE INCLUDE OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "ManualPage.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(page ${OUTPUT} NAME_WLE)
get_filename_component(folder ${OUTPUT} DIRECTORY)
set(page ${folder}/${page})
execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --source=${SOURCE} --name=${NAME}
                        --include=${INCLUDE} --output=${page} ${PROGRAM}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make ${page}")
endif()
file(READ ${page} text)
string(REGEX REPLACE "\\.PP\nExit status:[^\n]*\n" "" text "${text}")
if(text MATCHES "Exit status:")
  message(FATAL_ERROR "${page}: the exit status is still in its description")
endif()
file(WRITE ${page} "${text}")
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
