# Installs a built minidb into a fresh prefix, then configures, builds and
# runs examples/consumer against that prefix alone. Run with cmake -P and:
#   MINIDB_BINARY_DIR   the build tree to install
#   CONSUMER_SOURCE_DIR examples/consumer
#   WORK_DIR            a scratch directory, emptied first
#   INSTALL_LIBDIR      the library directory below the prefix
#   EXPECTED_VERSION    the version the package must report
#   CXX_COMPILER, CXX_FLAGS, BUILD_TYPE, GENERATOR, MAKE_PROGRAM
#                       the build's own settings; the consumer gets the same,
#                       so that a sanitized library links
cmake_minimum_required(VERSION 3.25)

function(run_step description)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${description} failed (${status}):\n${output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run_step("Installing minidb" ${CMAKE_COMMAND} --install ${MINIDB_BINARY_DIR} --prefix ${prefix})
foreach(installed
    bin/minidb
    bin/minidb-shell
    include/minidb/engine/DBEngine.h
    include/minidb/database/Database.h
    include/minidb/grammar/StatementSplitter.h
    include/minidb/interpreter/Parserv4.h
    include/minidb/storage/Relation.h
    ${INSTALL_LIBDIR}/libminidb.a
    ${INSTALL_LIBDIR}/cmake/minidb/minidbConfig.cmake
    ${INSTALL_LIBDIR}/cmake/minidb/minidbConfigVersion.cmake)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "The install lacks ${installed}")
  endif()
endforeach()

# Every header installed includes only headers installed beside it, and
# none of the library's internals is installed.
set(include_dir ${prefix}/include/minidb)
file(GLOB_RECURSE headers RELATIVE ${include_dir} ${include_dir}/*.h)
foreach(internal engine/CommandLog.h engine/TupleRows.h database/Catalog.h)
  if(internal IN_LIST headers)
    message(FATAL_ERROR "The install holds the internal header ${internal}")
  endif()
endforeach()
foreach(header ${headers})
  file(STRINGS ${include_dir}/${header} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${include_dir}/${included})
      message(FATAL_ERROR "The installed ${header} includes ${included}, which is not installed")
    endif()
  endforeach()
endforeach()

run_step("Configuring the consumer" ${CMAKE_COMMAND}
  -S ${CONSUMER_SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
file(STRINGS ${build}/CMakeCache.txt found REGEX "^minidb_DIR:")
if(NOT found STREQUAL "minidb_DIR:PATH=${prefix}/${INSTALL_LIBDIR}/cmake/minidb")
  message(FATAL_ERROR "The consumer found another minidb: ${found}")
endif()
run_step("Building the consumer" ${CMAKE_COMMAND} --build ${build})

execute_process(COMMAND ${build}/consumer RESULT_VARIABLE status OUTPUT_VARIABLE output)
# The selection of the two cats, as the relation prints it.
string(CONCAT expected
  "--------------------------\nTEMP\n"
  "-------------\nName\nVARCHAR(20)\n\nJoe\nTom\n-------------\n"
  "-------------\nSpecies\nVARCHAR(10)\n\ncat\ncat\n-------------\n"
  "--------------------------\n")
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "The consumer printed (status ${status}):\n${output}")
endif()

execute_process(COMMAND ${prefix}/bin/minidb-shell --version OUTPUT_VARIABLE output)
if(NOT output STREQUAL "minidb-shell ${EXPECTED_VERSION}\n")
  message(FATAL_ERROR "The installed shell reports the version as: ${output}")
endif()
