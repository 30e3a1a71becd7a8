# SANITIZE=ON builds every host target (unit tests, fuzz replays, pcsim) with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the process
# with a failure, so a test that triggers one fails. The DOS programs are built
# by their own commands and are not affected. CI runs the unit tier so built.
option(SANITIZE "Build the host targets with ASan and UBSan" OFF)
if(SANITIZE)
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${sanitize_flags})
  add_link_options(${sanitize_flags})
endif()
