# The x64 edition: the same program for 64-bit Windows, and the one that runs where the machine
# runs no 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
