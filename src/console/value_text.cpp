/*
 * Turns FLOAT, DOUBLE and BIT values read from the server into text for a person, and turns a
 * number typed into the grid back into BIT bytes. ServerFloatText rewrites a decimal number into
 * the server's notation by splitting it into significant digits and the place of the point.
 * FloatingValueText formats a value as the server would, keeps that text only if it parses back to
 * the same float or double, and otherwise falls back to ServerFloatText of the text as read.
 * ValueText and HasValueText choose by column kind and use. ByteSizeText gives sizes with a comma
 * as the decimal mark.
 */
#include "console/value_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace dravn {

std::string ServerFloatText(std::string_view text) {
    // Split "[-]digits[.digits][e[+-]digits]" into its significant digits and the place of the
    // decimal point: the value is 0.<digits> x 10^point.
    std::size_t i = 0;
    // A leading minus is the only sign taken; "+1" reaches the else branch below and comes back
    // unchanged.
    bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    std::string digits;
    long point = 0;
    bool seenPoint = false;
    bool any = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        char ch = text[i];
        // A second point reaches the else branch and returns the text unchanged.
        if (ch == '.' && !seenPoint) {
            seenPoint = true;
        } else if (ch >= '0' && ch <= '9') {
            any = true;
            // Leading zeros carry no digit. Before the point they change nothing; after it each
            // one moves the point a place left, so "0.0012" gives digits "12" with point -2.
            if (digits.empty() && ch == '0') {
                if (seenPoint)
                    --point;  // a zero between the point and the first digit
                continue;
            }
            digits += ch;
            if (!seenPoint)
                ++point;
        } else {
            return std::string(text);
        }
    }
    // Text with no digit at all, such as "." or "-", is not a number.
    if (!any)
        return std::string(text);
    if (i < text.size()) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            expNegative = text[i++] == '-';
        if (i == text.size())
            return std::string(text);
        long exponent = 0;
        for (; i < text.size(); ++i) {
            // Stopping past 100000 keeps the multiply below from overflowing long; such text comes
            // back as given.
            if (text[i] < '0' || text[i] > '9' || exponent > 100000)
                return std::string(text);
            exponent = exponent * 10 + (text[i] - '0');
        }
        point += expNegative ? -exponent : exponent;
    }
    // Trailing zeros are implied by the point: "1500" keeps digits "15" with point 4, and the
    // plain branch writes the two zeros again.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return negative ? "-0" : "0";

    const long length = static_cast<long>(digits.size());
    std::string out = negative ? "-" : "";
    // Plain notation while the point lies within 15 places, or beyond 15 but still inside the
    // digits: 17 digits with point 16 stay plain. "1.5e-20" has point -19 and "1e15" has point 16
    // with one digit, so both take the exponent form.
    if (point > -15 && (point <= 15 || point < length)) {
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (point >= length) {
            out += digits;
            out.append(static_cast<std::size_t>(point - length), '0');
        } else {
            out.append(digits, 0, static_cast<std::size_t>(point));
            out += '.';
            out.append(digits, static_cast<std::size_t>(point));
        }
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        // The exponent counts from the first digit, one less than point: point 16 gives "e15",
        // point -19 gives "e-20".
        out += std::to_string(point - 1);
    }
    return out;
}

namespace {

constexpr unsigned kNotFixedDecimals = 31;  // a FLOAT or DOUBLE column without (M,D)

template <typename T>
bool Parse(std::string_view text, T& value) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// True when the text, read by the server into a column of the kind, gives the value again.
bool ReadsBackAs(const std::string& text, SqlKind kind, double value) {
    double back = 0;
    if (!Parse(text, back))
        return false;
    // A FLOAT is compared after both sides are narrowed to float, because the column keeps only
    // float precision.
    return kind == SqlKind::Float ? static_cast<float>(back) == static_cast<float>(value) : back == value;
}

}  // namespace

std::string FloatingValueText(const SqlColumn& column, const std::string& text) {
    double value = 0;
    // A FLOAT is parsed as float, so value holds what the column stores rather than the double
    // nearest the text.
    if (column.kind == SqlKind::Float) {
        float f = 0;
        if (!Parse(text, f))
            return ServerFloatText(text);
        value = f;
    } else if (!Parse(text, value)) {
        return ServerFloatText(text);
    }
    // Room for %f of the largest double: a sign, 309 whole digits, the point, up to 30 decimals
    // and the terminator.
    char buf[400];
    std::string server;
    // Decimals below 31 are a fixed scale: with 2, a value of 3.14159 is written "3.14".
    if (column.decimals < kNotFixedDecimals) {
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(column.decimals), value);
        server = buf;
    } else if (column.kind == SqlKind::Float) {
        // Six significant digits: 3.14159274 prints "3.14159e+00", which ServerFloatText turns
        // into "3.14159".
        std::snprintf(buf, sizeof buf, "%.5e", value);
        server = ServerFloatText(buf);
    } else {
        // The text as read may spell a large whole number with all its digits; the server writes
        // the shortest.
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        server = ServerFloatText(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    if (ReadsBackAs(server, column.kind, value))
        return server;
    return ServerFloatText(text);
}

// The bytes are read big-endian: "\x01\x02" gives 258. With more than eight bytes, the first ones
// are shifted out.
std::uint64_t BitNumber(std::string_view bytes) {
    std::uint64_t bits = 0;
    for (unsigned char byte : bytes)
        bits = (bits << 8) | byte;
    return bits;
}

bool HasValueText(const SqlColumn& column, TextFor use) {
    switch (column.kind) {
        case SqlKind::Float:
        case SqlKind::Double:
            return true;
        case SqlKind::Bit:
            return use == TextFor::Grid;
        default:
            return false;
    }
}

std::string ValueText(const SqlColumn& column, const std::string& value, TextFor use) {
    if (column.kind == SqlKind::Float || column.kind == SqlKind::Double)
        return FloatingValueText(column, value);
    // A BIT of more than eight bytes cannot be one 64-bit number and is returned as its bytes.
    if (column.kind == SqlKind::Bit && use == TextFor::Grid && value.size() <= 8)
        return std::to_string(BitNumber(value));
    return value;
}

std::string ValueFromText(const SqlColumn& column, const std::string& text) {
    if (column.kind != SqlKind::Bit)
        return text;
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return text;
    std::uint64_t bits = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // from_chars into an unsigned type accepts no sign, so "-1" or "+1" stays text.
    auto r = std::from_chars(first, last, bits);
    if (r.ec != std::errc() || r.ptr != last)
        return text;
    // As many bytes as the server gives for the column.
    const std::size_t bytes = std::clamp<std::size_t>((column.length + 7) / 8, 1, 8);
    // Shifting by 64 is undefined, so the test applies only below eight bytes. A length of 10
    // gives 2 bytes: 300 fits as 0x01 0x2C, but 70000 does not.
    if (bytes < 8 && (bits >> (8 * bytes)) != 0)
        return text;  // too large for the column: the server refuses it as typed
    std::string stored(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        stored[bytes - 1 - i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return stored;
}

std::string ByteSizeText(std::uint64_t bytes) {
    // 5000 bytes is 4.88 KB, printed "4.9" and given back as "4,9 KB"; anything from 1024 MB up
    // stays in MB.
    if (bytes < 1024)
        return std::to_string(bytes) + " byte";
    double size = static_cast<double>(bytes) / 1024.0;
    const char* unit = "KB";
    if (size >= 1024.0) {
        size /= 1024.0;
        unit = "MB";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", size);
    std::string text = buf;
    if (std::size_t point = text.find('.'); point != std::string::npos)
        text[point] = ',';
    return text + " " + unit;
}

std::string BlobSizeText(std::uint64_t bytes) {
    return "(BLOB " + ByteSizeText(bytes) + ")";
}

bool TextChangesValue(const SqlColumn& column, const SqlValue& shown, const std::string& text) {
    // An empty SqlValue is NULL, which only non-empty text changes.
    if (!shown)
        return !text.empty();
    // The comparison is against the grid's own text, so a FLOAT confirmed unchanged compares equal
    // even though its text differs from its stored bytes.
    return text != ValueText(column, *shown, TextFor::Grid);
}

}  // namespace dravn
