# RapidJSON: std::string support on.
target_compile_definitions(thirdparty_headers INTERFACE RAPIDJSON_HAS_STDSTRING=1)
# and its memory pool aligned to 8 bytes on 32-bit machines too (its default there is 4, short of the
# alignment of the doubles and 64-bit integers its values hold: undefined behaviour on 32-bit ARM).
# (A function-like macro, so an option: CMake drops such definitions.)
target_compile_options(thirdparty_headers INTERFACE
    "-DRAPIDJSON_ALIGN(x)=(((x) + static_cast<size_t>(7u)) & ~static_cast<size_t>(7u))")
