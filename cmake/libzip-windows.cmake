# libzip for the Windows build, which Debian does not package for MinGW-w64:
# a static library made from Debian's libzip source package, of the version
# of the installed libzip-dev, fetched into the build folder by
# scripts/libzip-source.sh, built with this build's toolchain against the
# zlib of libz-mingw-w64-dev, without encryption and without codecs other
# than deflate. Defines the target libzip_static.
include(ExternalProject)
include(ProcessorCount)

set(LIBZIP_SOURCE_DIR "${CMAKE_BINARY_DIR}/libzip-source")
if(NOT EXISTS "${LIBZIP_SOURCE_DIR}/CMakeLists.txt")
  message(STATUS "Fetching Debian's libzip source into ${LIBZIP_SOURCE_DIR}")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/libzip-source.sh" "${LIBZIP_SOURCE_DIR}"
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "Debian's libzip source could not be fetched (scripts/setup.sh installs "
                        "what it needs; apt must reach the system's suites)")
  endif()
endif()

find_library(MINGW_ZLIB NAMES libz.a REQUIRED)
find_path(MINGW_ZLIB_INCLUDE zlib.h REQUIRED)
ProcessorCount(cores)
if(cores EQUAL 0)
  set(cores 1)
endif()

set(LIBZIP_PREFIX "${CMAKE_BINARY_DIR}/libzip")
set(LIBZIP_LIBRARY "${LIBZIP_PREFIX}/lib/libzip.a")
ExternalProject_Add(libzip_build
  SOURCE_DIR "${LIBZIP_SOURCE_DIR}"
  BINARY_DIR "${CMAKE_BINARY_DIR}/libzip-build"
  INSTALL_DIR "${LIBZIP_PREFIX}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DBUILD_SHARED_LIBS=OFF
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    "-DZLIB_LIBRARY=${MINGW_ZLIB}" "-DZLIB_INCLUDE_DIR=${MINGW_ZLIB_INCLUDE}"
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${cores}
  BUILD_BYPRODUCTS "${LIBZIP_LIBRARY}"
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

file(MAKE_DIRECTORY "${LIBZIP_PREFIX}/include")
add_library(libzip_static STATIC IMPORTED GLOBAL)
set_target_properties(libzip_static PROPERTIES
  IMPORTED_LOCATION "${LIBZIP_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${LIBZIP_PREFIX}/include;${MINGW_ZLIB_INCLUDE}"
  INTERFACE_COMPILE_DEFINITIONS ZIP_STATIC
  INTERFACE_LINK_LIBRARIES "${MINGW_ZLIB}")
add_dependencies(libzip_static libzip_build)
