cmake_minimum_required(VERSION 3.25)
# Makes the Windows installer with wixl from packaging/quildor.wxs:
#   cmake -DWIXL=wixl -DMSIBUILD=msibuild -DWXS=quildor.wxs -DVERSION=2.2 -DFILES=FOLDER -DOUTPUT=x.msi -P MakeMsi.cmake
# FOLDER holds the files the installer carries (see quildor.wxs).
#
# The product code follows from the version: every build of one version is
# the same product, so installing it again repairs the installed copy
# rather than adding a second one, and each newer version is a new product
# that replaces the older by the upgrade code.
#
# The same files make the same installer, byte for byte. wixl gives each
# installer a new package code (it takes none from quildor.wxs) and writes
# the time it ran as the summary's creation and save times, and the cabinet
# keeps each file's modification time. So the package code is made from
# the content (the version, quildor.wxs and every file the installer
# carries) and written into the summary with msibuild; and where
# SOURCE_DATE_EPOCH is set, the files take that time and both run under
# faketime at it, so that the summary's times are that time too.
foreach(variable WIXL MSIBUILD WXS VERSION FILES OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeMsi.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "not a version an installer takes: ${VERSION}")
endif()
string(UUID product_code NAMESPACE 20CF9089-504A-480A-AF53-C5C514EBB2D2 NAME "Quildor ${VERSION}"
       TYPE SHA1 UPPER)
get_filename_component(wxs "${WXS}" ABSOLUTE)
get_filename_component(output "${OUTPUT}" ABSOLUTE)

file(GLOB carried RELATIVE ${FILES} ${FILES}/*)
list(SORT carried)
file(SHA256 ${wxs} content)
string(APPEND content " ${VERSION}")
foreach(name IN LISTS carried)
  file(SHA256 ${FILES}/${name} digest)
  string(APPEND content " ${name} ${digest}")
endforeach()
string(UUID package_code NAMESPACE 20CF9089-504A-480A-AF53-C5C514EBB2D2 NAME "package ${content}"
       TYPE SHA1 UPPER)

set(at_the_time)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
  find_program(FAKETIME faketime)
  find_program(TOUCH touch)
  if(NOT FAKETIME OR NOT TOUCH)
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is set, but faketime or touch is missing")
  endif()
  foreach(name IN LISTS carried)
    execute_process(COMMAND ${TOUCH} -d @${epoch} ${FILES}/${name} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # faketime reads a time without "@" as a clock that stands still.
  string(TIMESTAMP stamp "%Y-%m-%d %H:%M:%S" UTC)
  set(at_the_time ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} ${stamp})
endif()
# wixl finds the files by their names, relative to the folder it runs in.
execute_process(COMMAND ${at_the_time} ${WIXL} -a x64 -D Version=${VERSION} -D ProductCode=${product_code}
                        -o ${output} ${wxs}
                WORKING_DIRECTORY ${FILES} RESULT_VARIABLE failed ERROR_VARIABLE errors)
# wixl notes the attributes it does not know as GLib warnings on its way.
if(failed OR NOT EXISTS ${output})
  message(FATAL_ERROR "wixl could not make ${output}:\n${errors}")
endif()
# The summary as wixl wrote it (quildor.wxs: Description, Manufacturer, the
# platform and language), with the package code made above.
execute_process(COMMAND ${at_the_time} ${MSIBUILD} ${output} -s "Quildor ${VERSION}" Quildor "x64;1033"
                        "{${package_code}}"
                RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "msibuild could not write the package code into ${output}:\n${errors}")
endif()

