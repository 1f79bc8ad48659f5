# Writes OUTPUT: a C++ source defining NAMESPACE::SYMBOL, a std::string_view of INPUT's bytes.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.\n#include <string_view>\nnamespace ${NAMESPACE} {\nnamespace {\nconstexpr unsigned char data[] = {\n${bytes}0x00};\n}\nextern const std::string_view ${SYMBOL}{reinterpret_cast<const char*>(data), ${size}};\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
