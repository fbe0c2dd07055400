# Writes OUTPUT, a C++ file defining the text of each file in INPUTS as
# demarre::engine::ballistics::kEmbeddedDragText, in order, joined by a newline.
# INPUTS is separated by "|".
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}\n")
endforeach()
# A raw string literal holds the text as it is; its delimiter is checked to be
# absent from it.
string(FIND "${text}" ")drag_tables\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the drag tables contain the raw string delimiter")
endif()
# Compilers limit one string literal's length: the text goes in pieces.
set(body "")
string(LENGTH "${text}" length)
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} 8000 piece)
  string(APPEND body "    R\"drag_tables(${piece})drag_tables\"\n")
  math(EXPR offset "${offset} + 8000")
endwhile()
file(WRITE ${OUTPUT}.tmp
"// Made at build time from the drag tables' CSV files; do not edit.
#include <string_view>
namespace demarre::engine::ballistics {
extern const std::string_view kEmbeddedDragText;
const std::string_view kEmbeddedDragText =
${body};
}  // namespace demarre::engine::ballistics
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
