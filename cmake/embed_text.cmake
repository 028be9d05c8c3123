# cmake -DIN=<file> -DOUT=<file.cpp> -DSYMBOL=<name> -P embed_text.cmake
# Writes a C++ source holding the file's text as `extern const char* const SYMBOL`.
file(READ "${IN}" text)
string(FIND "${text}" ")jamboree\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )jamboree\"")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\nextern const char* const ${SYMBOL};\nconst char* const ${SYMBOL} = R\"jamboree(${text})jamboree\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
