# Per-target compile options shared by every Lignara target.
#
# The model's numbers must be the same to the last bit on every machine: the order of
# floating-point operations written in the model is kept, so no fast-math, no
# -march=native and no fused multiply-add contraction.
function(lignara_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -ffp-contract=off -fno-fast-math)
  if(LIGNARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(LIGNARA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
