#pragma once
// A small CSV reader for the editor's tables: commas between fields, double quotes around fields that
// hold commas, quotes ("" inside quotes) or line breaks; LF, CRLF or CR line ends; a UTF-8 byte-order
// mark is dropped.

#include <string>
#include <string_view>
#include <vector>

namespace pitlane::game {

struct CsvTable {
    std::vector<std::vector<std::string>> rows;
    // Problems met while reading (an unterminated quote, text after a closing quote), each with its line.
    std::vector<std::string> errors;
};

CsvTable ParseCsv(std::string_view text);

} // namespace pitlane::game
