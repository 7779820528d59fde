# Cross-builds for the phone's processor against Debian's arm64 packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# No -L: it mixes the cross compiler's C library with the arm64 package's, and threaded programs hang.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
