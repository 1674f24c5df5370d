# Debian's hardening for every program and library built here: position-
# independent executables, relocations read-only and bound at start, stack
# protection, and the fortified C library calls (which need the optimiser,
# and which the sanitizers replace with checks of their own).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT QUENMARK_SANITIZE)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
