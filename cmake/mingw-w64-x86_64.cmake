# Windows x86-64 with Debian's mingw-w64 (g++-mingw-w64-x86-64, posix threads as Qt 6 needs).
# With SONIVRA_WINDOWS_PREFIX (the Qt for Windows and its libraries, see scripts/build-windows) the
# whole application; with SONIVRA_WINDOWS_STANDINS only vemra.exe and the stand-in engine and
# plugins its test runs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${SONIVRA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(SONIVRA_WINDOWS_STANDINS)
    # The runtime goes into the programs, so Wine needs no mingw DLLs beside them.
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
    set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
endif()
