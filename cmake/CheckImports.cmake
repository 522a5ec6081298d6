cmake_minimum_required(VERSION 3.25)
# Fails unless every program in PROGRAMS (a ;-list) imports only DLLs that
# come with Windows itself, unless every one in GUI_PROGRAMS is a program
# of the Windows GUI, which opens no console, unless every one in
# CONSOLE_PROGRAMS imports none of the window libraries: loading them
# (and, under Wine, its fonts and display) takes longer than converting a
# small table, and unless every one in WINDOW_PROGRAMS leaves out the file
# chooser's library (comdlg32, with shell32 and ole32 behind it), which the
# window loads when Browse first needs it: at start it would take longer
# to load than the window takes to open.
set(windows_own
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
  shell32.dll user32.dll uxtheme.dll)
set(window_libraries comctl32.dll comdlg32.dll gdi32.dll ole32.dll shell32.dll user32.dll uxtheme.dll)
set(loaded_when_needed comdlg32.dll ole32.dll shell32.dll)

# The DLLs `program` imports, in lower case, into `out`; `dump` gets
# objdump's whole account of it.
function(read_imports program out dump)
  execute_process(COMMAND ${OBJDUMP} -p ${program} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read ${program}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${text}")
  set(dlls "")
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls ${dll})
  endforeach()
  set(${out} "${dlls}" PARENT_SCOPE)
  set(${dump} "${text}" PARENT_SCOPE)
endfunction()

foreach(program IN LISTS PROGRAMS)
  read_imports(${program} dlls dump)
  if(NOT dlls)
    message(FATAL_ERROR "${program}: no imports found")
  endif()
  foreach(dll IN LISTS dlls)
    if(NOT dll IN_LIST windows_own)
      message(FATAL_ERROR "${program} needs ${dll}, which Windows does not have")
    endif()
    message(STATUS "${program}: ${dll}")
  endforeach()
endforeach()
foreach(program IN LISTS GUI_PROGRAMS)
  read_imports(${program} dlls dump)
  if(NOT dump MATCHES "Subsystem[ \t]+00000002")
    message(FATAL_ERROR "${program} is no Windows GUI program")
  endif()
  message(STATUS "${program}: Windows GUI")
endforeach()
# Fails unless no program in `programs` imports a DLL of `refused`; `why`
# follows the DLL's name in the failure, `passed` the program's name.
function(refuse_imports programs refused why passed)
  foreach(program IN LISTS programs)
    read_imports(${program} dlls dump)
    foreach(dll IN LISTS dlls)
      if(dll IN_LIST refused)
        message(FATAL_ERROR "${program} imports ${dll}, ${why}")
      endif()
    endforeach()
    message(STATUS "${program}: ${passed}")
  endforeach()
endfunction()
refuse_imports("${CONSOLE_PROGRAMS}" "${window_libraries}" "a window library" "no window library")
refuse_imports("${WINDOW_PROGRAMS}" "${loaded_when_needed}"
  "which it should load only when a chooser first opens" "no chooser's library at start")
