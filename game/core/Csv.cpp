/*
 * Reads CSV text in one pass, character by character, with inQuotes choosing between two sets of
 * rules. Characters gather in field, endField moves it into row, and endRow moves row into the
 * table. Faults never stop the reading: they are added to errors and the text is kept. For
 * example, a,"b""c" gives the fields a and b"c.
 */
#include "game/core/Csv.h"

#include <fmt/format.h>

namespace pitlane::game {

CsvTable ParseCsv(std::string_view text) {
    CsvTable table;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::vector<std::string> row;
    std::string field;
    bool inQuotes = false;
    bool fieldWasQuoted = false;
    bool rowHasContent = false; // anything seen on this record, so a blank line is no row
    int line = 1;
    int quoteLine = 0;

    auto endField = [&] {
        row.push_back(std::move(field));
        // A moved-from string has no promised content, so it is cleared before reuse.
        field.clear();
        fieldWasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A blank line still yields one empty field here, which is dropped with the row; a lone
        // comma counts as content and gives two empty fields.
        if (rowHasContent) table.rows.push_back(std::move(row));
        row.clear();
        rowHasContent = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field.push_back('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == '\n') ++line;
                field.push_back(c);
            }
            continue;
        }
        switch (c) {
        case ',':
            rowHasContent = true;
            endField();
            break;
        case '\r':
            // CRLF is taken as one line end, so the line number rises once.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            [[fallthrough]];
        case '\n':
            endRow();
            ++line;
            break;
        case '"':
            rowHasContent = true;
            // A quote opens a quoted field only at its very start; in ab"c it is plain text.
            if (field.empty() && !fieldWasQuoted) {
                inQuotes = true;
                fieldWasQuoted = true;
                quoteLine = line;
            } else {
                if (fieldWasQuoted) {
                    table.errors.push_back(fmt::format("line {}: text after a closing quote", line));
                    fieldWasQuoted = false;
                }
                field.push_back(c);
            }
            break;
        default:
            rowHasContent = true;
            if (fieldWasQuoted) {
                // Kept as text, reported once per field.
                table.errors.push_back(fmt::format("line {}: text after a closing quote", line));
                fieldWasQuoted = false;
            }
            field.push_back(c);
            break;
        }
    }
    if (inQuotes) table.errors.push_back(fmt::format("line {}: quote never closed", quoteLine));
    // The last record may lack a line end; after a final line break nothing is pending and no
    // extra row appears.
    if (rowHasContent || !field.empty()) endRow();
    return table;
}

} // namespace pitlane::game
