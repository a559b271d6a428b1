# Installs the library of BUILD_DIR into a fresh prefix under WORK_DIR and checks it from there:
#  - only the public interface is installed, and no installed header includes anything else;
#  - each installed header compiles on its own;
#  - the consumer project of SOURCE_DIR builds against that prefix alone, with the README's
#    library example taken from README (the text itself), and both programs run: the example
#    on the pictures of PICTURES as the README runs it;
#  - the program builds with pkg-config as well.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DREADME=... -DPICTURES=...
#         [-DEXTRA_FLAGS=...] -P InstallAndConsume.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component library)

# What is installed: public headers, static libraries, the CMake package, the pkg-config file.
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^include/kensa/[A-Za-z0-9]+\\.h$" AND
     NOT file MATCHES "^lib[^/]*/(.*/)?libkensa[a-z_]*\\.a$" AND
     NOT file MATCHES "^lib[^/]*/(.*/)?cmake/Kensa/[A-Za-z-]+(-[a-z]+)?\\.cmake$" AND
     NOT file MATCHES "^lib[^/]*/(.*/)?pkgconfig/kensa\\.pc$")
    message(FATAL_ERROR "installed beyond the public interface: ${file}")
  endif()
endforeach()
foreach(expected include/kensa/kensa.h include/kensa/Inspector.h include/kensa/Version.h)
  if(NOT EXISTS ${prefix}/${expected})
    message(FATAL_ERROR "not installed: ${expected}")
  endif()
endforeach()

# An installed header includes other installed headers as <kensa/...> and standard headers.
file(GLOB headers ${prefix}/include/kensa/*.h)
foreach(header IN LISTS headers)
  file(STRINGS ${header} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<kensa/([^>]+)>")
      if(NOT EXISTS ${prefix}/include/kensa/${CMAKE_MATCH_1})
        message(FATAL_ERROR "${header} includes a header that is not installed: ${line}")
      endif()
    elseif(NOT line MATCHES "<[a-z_0-9]+>")
      message(FATAL_ERROR "${header} includes a header beneath the public interface: ${line}")
    endif()
  endforeach()
  get_filename_component(name ${header} NAME)
  file(WRITE ${WORK_DIR}/alone/${name}.cpp "#include <kensa/${name}>\n")
  run(c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${prefix}/include ${WORK_DIR}/alone/${name}.cpp)
endforeach()

# The README's library example: the ```cpp block whose first line names inspect_parts.cpp.
file(READ ${README} readme)
string(REGEX MATCH "```cpp\n// inspect_parts\\.cpp[^`]*```" example "${readme}")
if(NOT example)
  message(FATAL_ERROR "${README} has no ```cpp block starting with // inspect_parts.cpp")
endif()
string(REGEX REPLACE "^```cpp\n" "" example "${example}")
string(REGEX REPLACE "```$" "" example "${example}")
file(WRITE ${WORK_DIR}/readme/inspect_parts.cpp "${example}")

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DREADME_EXAMPLE=${WORK_DIR}/readme/inspect_parts.cpp
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
message(STATUS "consumer:\n${run_output}")

# As the README runs it: the part moved and turned is OK, a brick wall is NG (exit status 3).
execute_process(COMMAND ${WORK_DIR}/build/inspect_parts astro_ref.png astro_moved.png astro_turn6.png astro_brick.png
                WORKING_DIRECTORY ${PICTURES} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "inspect_parts:\n${out}${err}")
if(NOT status EQUAL 3 OR NOT out MATCHES "astro_moved.png: OK" OR NOT out MATCHES "astro_turn6.png: OK"
   OR NOT out MATCHES "astro_brick.png: NG")
  message(FATAL_ERROR "the README example did not judge the pictures as expected (exit ${status})")
endif()

# The same program through pkg-config.
set(ENV{PKG_CONFIG_PATH} "")
file(GLOB_RECURSE pc_files ${prefix}/*/kensa.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run(pkg-config --cflags --libs kensa)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
run(c++ -std=c++20 ${extra} ${SOURCE_DIR}/main.cpp -o ${WORK_DIR}/consumer-pkg-config ${flags})
run(${WORK_DIR}/consumer-pkg-config)
