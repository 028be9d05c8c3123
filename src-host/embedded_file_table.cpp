// Links the packed file table into the executable as read-only data. The
// assembler copies the blob in with .incbin, so the build never turns tens of
// megabytes into C arrays for the compiler to chew.
#include "file_table.hpp"

#ifndef JAMBOREE_FILE_TABLE_BLOB
#error "JAMBOREE_FILE_TABLE_BLOB names the packed table (src-host/CMakeLists.txt)"
#endif

__asm__(".section .rodata.jamboree_file_table,\"a\"\n"
        ".balign 16\n"
        "jamboree_file_table_start:\n"
        ".incbin \"" JAMBOREE_FILE_TABLE_BLOB "\"\n"
        "jamboree_file_table_end:\n"
        ".previous\n");

extern "C" const char jamboree_file_table_start[];
extern "C" const char jamboree_file_table_end[];

namespace jamboree::host {

std::string_view embeddedFileTableBlob() {
  return {jamboree_file_table_start, static_cast<std::size_t>(jamboree_file_table_end - jamboree_file_table_start)};
}

}  // namespace jamboree::host
