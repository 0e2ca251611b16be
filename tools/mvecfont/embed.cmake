# Writes the bytes of IN as a C++ array: const uint8_t NAME[] and const uint32_t NAMESize.
# cmake -DIN=file -DOUT=file.cpp -DNAME=symbol -P embed.cmake
file(READ ${IN} hex HEX)
get_filename_component(source ${IN} NAME)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" body "${body}")
file(WRITE ${OUT}
  "// Generated from ${source}; do not edit.\n"
  "#include <cstdint>\n"
  "extern const uint8_t ${NAME}[] = {\n${body}\n};\n"
  "extern const uint32_t ${NAME}Size = ${size};\n")
