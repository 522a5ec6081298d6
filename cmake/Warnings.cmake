# The compiler's warnings for the project's own code, written once: every
# target that this project defines links quildor_warnings, and none that it
# builds from elsewhere (GoogleTest's sources in a cross build) does. With
# QUILDOR_WERROR (the presets that tests use) a warning fails the build.
option(QUILDOR_WERROR "Treat the compiler's warnings as errors" OFF)

add_library(quildor_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quildor_warnings INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wpedantic>"
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<BOOL:${QUILDOR_WERROR}>>:-Werror>")
endif()

# Links quildor_warnings into every target that compiles code defined in
# DIRECTORY or below it, if its sources are the project's own.
function(quildor_warn_targets_in directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_dir}" NORMALIZE own)
    if(own AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE quildor_warnings)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quildor_warn_targets_in("${subdirectory}")
  endforeach()
endfunction()
