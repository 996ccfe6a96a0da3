# Writes a guide as the package carries it: UTF-8 with a byte-order mark and CRLF line ends.
# Older Notepad reads UTF-8 without the mark in the ANSI code page, which garbles the Japanese,
# and shows LF-only text as one line. The sources in docs/ stay LF without a mark.
#   cmake -DSOURCE=<guide.md> -DOUTPUT=<guide.txt> -P cmake/guide_text.cmake
if(NOT DEFINED SOURCE OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<guide.md> -DOUTPUT=<guide.txt> -P guide_text.cmake")
endif()

file(READ "${SOURCE}" text)
# A source saved with CRLF still gives one CR per line end.
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${OUTPUT}" "${byte_order_mark}${text}")
