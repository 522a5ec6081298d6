cmake_minimum_required(VERSION 3.25)
# Makes the Windows installer with wixl from packaging/quildor.wxs:
#   cmake -DWIXL=wixl -DWXS=quildor.wxs -DVERSION=2.2 -DFILES=FOLDER -DOUTPUT=x.msi -P MakeMsi.cmake
# FOLDER holds the files the installer carries (see quildor.wxs).
#
# The product code follows from the version: every build of one version is
# the same product, so installing it again repairs the installed copy
# rather than adding a second one, and each newer version is a new product
# that replaces the older by the upgrade code.
foreach(variable WIXL WXS VERSION FILES OUTPUT)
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
# wixl finds the files by their names, relative to the folder it runs in.
execute_process(COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D ProductCode=${product_code} -o ${output} ${wxs}
                WORKING_DIRECTORY ${FILES} RESULT_VARIABLE failed ERROR_VARIABLE errors)
# wixl notes the attributes it does not know as GLib warnings on its way.
if(failed OR NOT EXISTS ${output})
  message(FATAL_ERROR "wixl could not make ${output}:\n${errors}")
endif()
