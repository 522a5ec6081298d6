# The compiler's warnings for the project's own code, written once: every
# target that this project defines links quildor_warnings, and none that it
# builds from elsewhere (GoogleTest's sources in a cross build) does. With
# QUILDOR_WERROR (the presets that tests use) a warning fails the build.
option(QUILDOR_WERROR "Treat the compiler's warnings as errors" OFF)
option(QUILDOR_STRICT_WARNINGS "Warn of shadowed names and of conversions that may change a value in the engine and the converter" OFF)

add_library(quildor_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quildor_warnings INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Wpedantic>"
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<BOOL:${QUILDOR_WERROR}>>:-Werror>")
endif()

# Stricter for the engine and the converter, whose numbers and sizes pass
# between types at every step: a name that hides another, or a conversion
# that may change a value without a cast that says so.
add_library(quildor_strict_warnings INTERFACE)
if(QUILDOR_STRICT_WARNINGS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quildor_strict_warnings INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wshadow;-Wconversion;-Wsign-conversion>")
endif()

# Links quildor_warnings into every target that compiles code defined in
# DIRECTORY or below it, if its sources are the project's own, and
# quildor_strict_warnings into those of the engine and the converter.
function(quildor_warn_targets_in directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_dir}" NORMALIZE own)
    if(own AND type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE quildor_warnings)
      set(engine_dir "${PROJECT_SOURCE_DIR}/engine")
      set(converter_dir "${PROJECT_SOURCE_DIR}/cli")
      cmake_path(IS_PREFIX engine_dir "${source_dir}" NORMALIZE engine)
      cmake_path(IS_PREFIX converter_dir "${source_dir}" NORMALIZE converter)
      if(engine OR converter)
        target_link_libraries(${target} PRIVATE quildor_strict_warnings)
      endif()
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quildor_warn_targets_in("${subdirectory}")
  endforeach()
endfunction()
