/*
 * Turns a project's comma-separated error log into a table of six fixed columns. CsvReader walks
 * the text one record at a time, with Next gathering values from NextValue until a line break
 * outside quotes. ParseErrorLog reads the first record as the header and maps each fixed column to
 * its position with ColumnPositions. It then copies those positions out of every later record.
 * ReadErrorLog limits how much of the file is read before parsing.
 */
#include "library/error_log_table.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace fotorake
{

namespace
{
using Record = std::vector<std::string>;

// Reads comma-separated records one at a time; a record ends at a line break outside quotes.
class CsvReader
{
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool AtEnd() const { return at_ >= text_.size(); }

    Record Next()
    {
        Record record;
        for (;;)
        {
            record.push_back(NextValue());
            if (AtEnd())
                return record;
            // A value is followed by either a comma, which starts the next value, or a line break;
            // CRLF is consumed as one break, and a lone CR or LF also ends the record.
            const char c = text_[at_++];
            if (c == ',')
                continue;
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n')
                ++at_;
            return record;
        }
    }

private:
    [[nodiscard]] bool EndsValue(std::size_t position) const
    {
        return position >= text_.size() || text_[position] == ',' || text_[position] == '\r' || text_[position] == '\n';
    }

    std::string NextValue()
    {
        std::string value;
        // Inside quotes, a quote that is not doubled and not followed by a comma, a line break or
        // the end is kept as text: "a"b",x gives a"b and x. An unclosed quote runs to the end of
        // the text.
        if (at_ < text_.size() && text_[at_] == '"')
        {
            ++at_;
            while (at_ < text_.size())
            {
                const char c = text_[at_++];
                if (c != '"')
                    value += c;
                else if (at_ < text_.size() && text_[at_] == '"')
                {
                    value += '"';
                    ++at_;
                }
                else if (EndsValue(at_))
                    return value;
                else
                    value += '"';
            }
            return value;
        }
        while (!EndsValue(at_))
            value += text_[at_++];
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The index of each fixed column in the log's records, or nullopt when the header does not name it.
std::array<std::optional<std::size_t>, ErrorLogTable::kColumnCount> ColumnPositions(const Record& header)
{
    std::array<std::optional<std::size_t>, ErrorLogTable::kColumnCount> positions;
    for (std::size_t column = 0; column < ErrorLogTable::kColumnCount; ++column)
    {
        for (std::size_t i = 0; i < header.size(); ++i)
        {
            // The first matching header cell wins, so a repeated column name maps to its leftmost
            // position.
            if (header[i] == ErrorLogTable::kColumns[column])
            {
                positions[column] = i;
                break;
            }
        }
    }
    return positions;
}

bool IsBlank(const Record& record)
{
    // An empty line comes back as a single empty value and is skipped rather than made into an
    // empty row.
    return record.size() == 1 && record[0].empty();
}
} // namespace

ErrorLogTable ParseErrorLog(std::string_view text)
{
    ErrorLogTable table;
    CsvReader reader(text);
    if (reader.AtEnd())
        return table;
    const auto positions = ColumnPositions(reader.Next());
    while (!reader.AtEnd())
    {
        const Record record = reader.Next();
        if (IsBlank(record))
            continue;
        ErrorLogTable::Row row;
        for (std::size_t column = 0; column < ErrorLogTable::kColumnCount; ++column)
        {
            if (positions[column] && *positions[column] < record.size())
                row[column] = record[*positions[column]];
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

ErrorLogTable ReadErrorLog(const std::filesystem::path& file, std::size_t maxBytes)
{
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(file, error);
    if (!in || error)
        return {};
    // One byte past the limit is read so an over-long file can be told apart from one exactly
    // maxBytes long: with maxBytes 10 and a 25-byte file, 11 bytes are read and the text is then
    // cut.
    std::string text(std::min<std::uintmax_t>(fileSize, maxBytes + 1), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes)
    {
        // Rows start with a line break, so the last one before the limit may be cut: drop it.
        text.resize(maxBytes);
        const std::size_t lastBreak = text.rfind("\r\n");
        // With no CRLF before the limit nothing is kept, and the table is empty.
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak);
    }
    return ParseErrorLog(text);
}

} // namespace fotorake
