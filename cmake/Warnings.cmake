add_library(bingo_warnings INTERFACE)
target_compile_options(bingo_warnings INTERFACE -Wall -Wextra -Werror -Wno-unused-parameter)
