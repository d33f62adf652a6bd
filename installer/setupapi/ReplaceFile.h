#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Patches a text field of a binary file in place, byte for byte. The file is
// read in chunks of 2000 bytes that overlap by 100 bytes; in each chunk the
// positions up to 100 bytes before its end are scanned (all of them in a
// chunk of 100 bytes or less), so the last 100 bytes of the file are left
// alone. At every position where `oldText` starts, `newText` is written
// followed by "/" (unless it ends in one) and a zero byte.
//
// `fieldSize` is the size in bytes of the field that begins at each match.
// When the replacement with its "/" and zero byte does not fit, nothing is
// written, a line goes to the log and −1 is returned. A match whose
// replacement would run past the end of the file is skipped and logged.
//
// Returns the number of replacements, or −1 when the file cannot be opened
// for reading and writing or the replacement does not fit.
int ReplaceFile(const std::string& path, std::string_view oldText, std::string_view newText, std::size_t fieldSize);
