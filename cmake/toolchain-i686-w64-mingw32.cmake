set(CMAKE_SYSTEM_PROCESSOR i686)
set(MRV_TRIPLE i686-w64-mingw32)
set(MRV_WIDL_FLAGS -m32)
# Doubles in SSE2 registers, as x86_64 computes them: the x87 unit's extended precision would make
# durations differ from the 64-bit build's in the last bits. Every board workstation has SSE2.
# Windows calls back (window procedures, thread starts) with a stack aligned to 4 bytes only.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
