# CMake toolchain for real DOS programs: Debian's clang in 16-bit mode (-m16)
# and lld, one .COM a program (one 64 KB segment, laid out by com.ld, which the
# DOS backend's library brings). The code is real-mode code that uses the
# 386's 32-bit registers: it needs a 386.
#
#   cmake -S . -B build-dos --toolchain cmake/mx-dos-toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(MX_PLATFORM dos)

find_program(MX_DOS_CLANG clang)
find_program(MX_DOS_CLANGXX clang++)
find_program(MX_DOS_LLD ld.lld)
if(NOT MX_DOS_CLANG OR NOT MX_DOS_CLANGXX OR NOT MX_DOS_LLD)
  message(FATAL_ERROR "The DOS build needs clang, clang++ and ld.lld (Debian packages clang and lld)")
endif()
set(CMAKE_C_COMPILER ${MX_DOS_CLANG})
set(CMAKE_CXX_COMPILER ${MX_DOS_CLANGXX})
set(CMAKE_ASM_COMPILER ${MX_DOS_CLANG})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Freestanding: no libc, only the compiler's own headers (stdint.h, stddef.h).
execute_process(COMMAND ${MX_DOS_CLANG} -print-resource-dir OUTPUT_VARIABLE MX_DOS_RESOURCE_DIR
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(MX_DOS_COMMON_FLAGS "-m16 -march=i386")
set(CMAKE_C_FLAGS_INIT "${MX_DOS_COMMON_FLAGS} -Os -mregparm=3 -ffreestanding -fno-asynchronous-unwind-tables \
-fno-unwind-tables -fno-pic -fno-stack-protector -ffunction-sections -fdata-sections -nostdlib -nostdinc \
-isystem ${MX_DOS_RESOURCE_DIR}/include")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc++")
set(CMAKE_ASM_FLAGS_INIT "${MX_DOS_COMMON_FLAGS}")
# The flags above are the whole optimisation setting: no build type adds its own.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  foreach(lang C CXX ASM)
    set(CMAKE_${lang}_FLAGS_${config}_INIT "")
    set(CMAKE_${lang}_FLAGS_${config} "" CACHE STRING "" FORCE)
  endforeach()
endforeach()

# Linked by ld.lld itself into a flat binary; the layout comes from the DOS
# backend's library (-T com.ld).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m elf_i386 --oformat binary --gc-sections --no-undefined -static")
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_LINK_EXECUTABLE "${MX_DOS_LLD} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
endforeach()
