set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MRV_TRIPLE x86_64-w64-mingw32)
set(MRV_WIDL_FLAGS -m64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
