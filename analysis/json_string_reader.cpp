/*
 * Walks one JSON text and hands each string value (never a member name) to `visit`, with the key
 * it sits under and the key of the object holding it, then reports how the walk ended.
 * ReadJsonStrings refuses texts over kMaxJsonBytes; JsonStringWalk::Run then reads a single value
 * by recursive descent. Value picks Object, Array, String, Literal or Number by the first
 * character, and all of them advance the shared position pos_ and record a failure in end_.
 * Strings are decoded into UTF-8, escapes included, before the visitor sees them, and values
 * visited before a failure stay visited.
 */
#include "analysis/json_string_reader.h"

#include <cstdint>
#include <string>

namespace fotorake
{

namespace
{
class JsonStringWalk
{
public:
    JsonStringWalk(std::string_view json, const std::function<void(const JsonStringValue&)>& visit)
        : json_(json), visit_(visit)
    {
    }

    // Only one top-level value is accepted: "{} x" reads the object, then finds "x" left over and
    // ends Malformed.
    JsonReadEnd Run()
    {
        SkipSpace();
        // end_ starts as Malformed, so a failure that set nothing more specific still reports
        // Malformed.
        if (!Value({}, {}, 0))
            return end_;
        SkipSpace();
        return pos_ == json_.size() ? JsonReadEnd::Complete : JsonReadEnd::Malformed;
    }

private:
    // Returns false so that callers can write "return Fail(...)" and unwind the recursion in one
    // step.
    bool Fail(JsonReadEnd end)
    {
        end_ = end;
        return false;
    }

    // Only JSON's four white space characters are skipped; a form feed between tokens makes the
    // text Malformed.
    void SkipSpace()
    {
        while (pos_ < json_.size() &&
               (json_[pos_] == ' ' || json_[pos_] == '\t' || json_[pos_] == '\n' || json_[pos_] == '\r'))
            ++pos_;
    }

    // depth counts the containers opened around this value. For {"a":{"b":"x"}} the string "x" is
    // visited with key "b" and container key "a"; a top-level string has both empty.
    bool Value(std::string_view key, std::string_view containerKey, std::size_t depth)
    {
        if (pos_ >= json_.size())
            return Fail(JsonReadEnd::Malformed);
        switch (json_[pos_])
        {
        case '{':
            return Object(key, depth + 1);
        case '[':
            return Array(key, containerKey, depth + 1);
        case '"':
        {
            std::string text;
            if (!String(text))
                return false;
            visit_(JsonStringValue{key, containerKey, text});
            return true;
        }
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        // Any other character, a stray letter included, goes to Number, which fails unless digits
        // follow.
        default:
            return Number();
        }
    }

    bool Object(std::string_view ownKey, std::size_t depth)
    {
        if (depth > kMaxJsonDepth)
            return Fail(JsonReadEnd::TooDeep);
        ++pos_;
        SkipSpace();
        if (pos_ < json_.size() && json_[pos_] == '}')
        {
            ++pos_;
            return true;
        }
        // One key string serves every member in turn, so the views handed down to Value and to
        // `visit` hold only until the next member name is read; a visitor that keeps them must
        // copy.
        std::string memberKey;
        for (;;)
        {
            if (pos_ >= json_.size() || json_[pos_] != '"' || !String(memberKey))
                return Fail(JsonReadEnd::Malformed);
            SkipSpace();
            if (pos_ >= json_.size() || json_[pos_] != ':')
                return Fail(JsonReadEnd::Malformed);
            ++pos_;
            SkipSpace();
            if (!Value(memberKey, ownKey, depth))
                return false;
            // EndOfMember returns false both at the closing brace and on malformed text; end_
            // tells the two apart.
            if (!EndOfMember('}'))
                return end_ == JsonReadEnd::Complete;
        }
    }

    bool Array(std::string_view ownKey, std::string_view containerKey, std::size_t depth)
    {
        if (depth > kMaxJsonDepth)
            return Fail(JsonReadEnd::TooDeep);
        ++pos_;
        SkipSpace();
        if (pos_ < json_.size() && json_[pos_] == ']')
        {
            ++pos_;
            return true;
        }
        for (;;)
        {
            // Each element is passed the array's own key: {"a":["x","y"]} visits both strings with
            // key "a".
            if (!Value(ownKey, containerKey, depth))
                return false;
            if (!EndOfMember(']'))
                return end_ == JsonReadEnd::Complete;
        }
    }

    // After a member or element: true when another follows a comma; false when `close` ended the
    // container (end_ stays Complete) or the text is malformed (end_ says so).
    bool EndOfMember(char close)
    {
        SkipSpace();
        if (pos_ < json_.size() && json_[pos_] == ',')
        {
            ++pos_;
            SkipSpace();
            return true;
        }
        if (pos_ < json_.size() && json_[pos_] == close)
        {
            ++pos_;
            end_ = JsonReadEnd::Complete;
            return false;
        }
        end_ = JsonReadEnd::Malformed;
        return false;
    }

    bool Literal(std::string_view word)
    {
        // substr stops at the end of the text, so a truncated word such as "tru" compares unequal
        // and fails.
        if (json_.substr(pos_, word.size()) != word)
            return Fail(JsonReadEnd::Malformed);
        pos_ += word.size();
        return true;
    }

    bool Digits()
    {
        const std::size_t start = pos_;
        while (pos_ < json_.size() && json_[pos_] >= '0' && json_[pos_] <= '9')
            ++pos_;
        return pos_ > start;
    }

    bool Number()
    {
        // Value has already checked that pos_ is inside the text.
        if (json_[pos_] == '-')
            ++pos_;
        if (!Digits())
            return Fail(JsonReadEnd::Malformed);
        if (pos_ < json_.size() && json_[pos_] == '.')
        {
            ++pos_;
            if (!Digits())
                return Fail(JsonReadEnd::Malformed);
        }
        if (pos_ < json_.size() && (json_[pos_] == 'e' || json_[pos_] == 'E'))
        {
            ++pos_;
            if (pos_ < json_.size() && (json_[pos_] == '+' || json_[pos_] == '-'))
                ++pos_;
            if (!Digits())
                return Fail(JsonReadEnd::Malformed);
        }
        return true;
    }

    // Four hexadecimal digits at pos_, or -1.
    std::int32_t Hex4()
    {
        // pos_ never passes the end, so this subtraction cannot wrap.
        if (json_.size() - pos_ < 4)
            return -1;
        std::int32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const char c = json_[pos_ + i];
            std::int32_t digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return -1;
            // For "00e9" the value builds up to 0xE9, which is 233.
            value = value * 16 + digit;
        }
        pos_ += 4;
        return value;
    }

    // U+00E9 takes the second branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9.
    static void AppendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80)
        {
            out += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A \u escape after its "\u"; a lone surrogate becomes U+FFFD, as JSON.parse keeps it unpaired and
    // UTF-8 cannot hold it.
    bool UnicodeEscape(std::string& out)
    {
        const std::int32_t unit = Hex4();
        if (unit < 0)
            return Fail(JsonReadEnd::Malformed);
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        if (code >= 0xD800 && code <= 0xDBFF && json_.substr(pos_, 2) == "\\u")
        {
            const std::size_t back = pos_;
            pos_ += 2;
            const std::int32_t low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF)
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
            else
                pos_ = back;
        }
        if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendUtf8(out, code);
        return true;
    }

    // A string at pos_ (its opening quote) into `out`.
    bool String(std::string& out)
    {
        out.clear();
        ++pos_;
        for (;;)
        {
            const std::size_t start = pos_;
            // A whole run of plain characters is appended at once rather than one character at a
            // time.
            while (pos_ < json_.size() && json_[pos_] != '"' && json_[pos_] != '\\' &&
                   static_cast<unsigned char>(json_[pos_]) >= 0x20)
                ++pos_;
            out.append(json_.substr(start, pos_ - start));
            // An unterminated string, or a raw control character below 0x20, makes the text
            // Malformed; such characters must appear as escapes.
            if (pos_ >= json_.size() || static_cast<unsigned char>(json_[pos_]) < 0x20)
                return Fail(JsonReadEnd::Malformed);
            if (json_[pos_++] == '"')
                return true;
            if (pos_ >= json_.size())
                return Fail(JsonReadEnd::Malformed);
            const char escaped = json_[pos_++];
            switch (escaped)
            {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!UnicodeEscape(out))
                    return false;
                break;
            default:
                return Fail(JsonReadEnd::Malformed);
            }
        }
    }

    std::string_view json_;
    // Held by reference: the walker exists only for the length of one ReadJsonStrings call.
    const std::function<void(const JsonStringValue&)>& visit_;
    std::size_t pos_ = 0;
    JsonReadEnd end_ = JsonReadEnd::Malformed;
};
} // namespace

// The size limit is checked before any character is read, so no value is visited for a text that
// is too large.
JsonReadEnd ReadJsonStrings(std::string_view json, const std::function<void(const JsonStringValue&)>& visit)
{
    if (json.size() > kMaxJsonBytes)
        return JsonReadEnd::TooLarge;
    return JsonStringWalk(json, visit).Run();
}

} // namespace fotorake
