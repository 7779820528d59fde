# Compiler settings, and the two kinds of shared object that the project builds.

set(CMAKE_C_STANDARD 11)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH $ORIGIN)

set(TARV_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion -Werror)
add_compile_options(${TARV_WARNINGS})

# Programs too: they would otherwise take their own copies of the data that a -Bsymbolic library keeps using in place.
add_compile_options(-fPIC)

# One symbol of unique binding is enough to make dlclose keep a library.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-gnu-unique>)

if(TARV_SANITIZE)
    add_compile_options(-fsanitize=${TARV_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TARV_SANITIZE})
endif()
if(TARV_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)
find_library(EXPAT_ARCHIVE libexpat.a REQUIRED)

function(tarv_bind_tightly target)
    set(exports ${PROJECT_SOURCE_DIR}/cmake/exports.map)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/include)
    target_compile_options(${target} PRIVATE -fno-semantic-interposition -fno-plt)
    target_link_options(${target} PRIVATE LINKER:-Bsymbolic,-z,now,--version-script=${exports})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports})
    if(NOT TARV_SANITIZE)  # a sanitizer's runtime comes with the program
        target_link_options(${target} PRIVATE LINKER:--no-undefined)
    endif()
endfunction()

# A library in lib/ that others link against.
function(tarv_add_library target)
    add_library(${target} SHARED ${ARGN})
    tarv_bind_tightly(${target})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
    target_link_libraries(${target} PRIVATE Threads::Threads)
endfunction()

# A library that is only ever opened at run time. It stays out of lib/, so that none is found unasked.
function(tarv_add_plugin target directory)
    add_library(${target} MODULE ${ARGN})
    tarv_bind_tightly(${target})
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${directory})
endfunction()
