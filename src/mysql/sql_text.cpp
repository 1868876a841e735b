#include "mysql/sql_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>

namespace dravn {

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    bool allDigits = true;
    for (char ch : name) {
        bool digit = ch >= '0' && ch <= '9';
        bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '$';
        if (!digit && !letter)
            return false;
        if (!digit)
            allDigits = false;
    }
    return !allDigits;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "`";
    for (char ch : name) {
        out += ch;
        if (ch == '`')
            out += '`';
    }
    out += '`';
    return out;
}

char* FormatDouble(char* buf, double d) {
    return std::to_chars(buf, buf + kFormattedNumberBytes, d).ptr;
}

std::string FormatDouble(double d) {
    char buf[kFormattedNumberBytes];
    return std::string(buf, FormatDouble(buf, d));
}

// A FLOAT as the shortest text that gives the same float again when the server reads it as a
// DOUBLE and stores it in a FLOAT column; the float's exact value as a double otherwise.
char* FormatFloat(char* buf, float f) {
    char* end = std::to_chars(buf, buf + kFormattedNumberBytes, f).ptr;
    double back = 0;
    auto p = std::from_chars(buf, end, back);
    if (p.ec == std::errc() && static_cast<float>(back) == f)
        return end;
    return FormatDouble(buf, static_cast<double>(f));
}

std::string FormatFloat(float f) {
    char buf[kFormattedNumberBytes];
    return std::string(buf, FormatFloat(buf, f));
}

namespace {

bool IsInteger(std::string_view v) {
    size_t i = (!v.empty() && (v[0] == '-' || v[0] == '+')) ? 1 : 0;
    if (i == v.size())
        return false;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
    }
    return true;
}

// A number in the form std::to_chars writes it (digits, point, exponent), nothing else.
bool IsFloatingNumber(std::string_view v) {
    if (v.empty())
        return false;
    double d = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size())
        return false;
    for (char ch : v) {
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

std::string SqlLiteral(const SqlConnection& connection, const SqlColumn& column, const SqlValue& value) {
    if (!value)
        return "NULL";
    const std::string& v = *value;
    switch (column.kind) {
        case SqlKind::Null:
            return "NULL";
        case SqlKind::Integer:
            if (IsInteger(v))
                return v;
            break;
        case SqlKind::Float:
        case SqlKind::Double:
            // An exponent makes the server read the number as a DOUBLE (correctly rounded)
            // rather than as a DECIMAL.
            if (IsFloatingNumber(v)) {
                return v.find_first_of("eE") == std::string::npos ? v + "e0" : v;
            }
            break;
        case SqlKind::Bit:
            return "X'" + Hex(v) + "'";
        case SqlKind::String:
        case SqlKind::Geometry:
            if (column.isBinary)
                return "_binary'" + connection.escape(v) + "'";
            break;
        default:
            break;
    }
    return connection.quote(v);
}

namespace {

struct Literal {
    size_t begin;  // position of the opening quote
    size_t end;    // one past the closing quote, or the end of the statement when it has none
    bool closed;
};

std::string Upper(std::string_view word) {
    std::string out(word);
    for (char& ch : out)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// The length of the mark that opens an executable comment at i ("/*!" or "/*M!" and the version
// number after it), or 0 when no such comment starts there. The server runs the SQL inside.
size_t ExecutableCommentMark(std::string_view sql, size_t i) {
    size_t j = i + 2;
    if (j < sql.size() && sql[j] == 'M')
        ++j;
    if (j >= sql.size() || sql[j] != '!')
        return 0;
    ++j;
    while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j])))
        ++j;
    return j - i;
}

// Walks the statement's tokens and collects the quoted texts that hold passwords.
std::vector<Literal> FindPasswordLiterals(std::string_view sql) {
    std::vector<Literal> found;
    std::vector<std::string> recent;  // significant tokens of the current statement, upper case
    bool identified = false;          // IDENTIFIED seen in the current statement
    bool setPassword = false;         // the statement is SET PASSWORD ...
    bool equalsSeen = false;
    bool executable = false;  // inside /*! ... */, whose text the server runs as SQL
    auto prev = [&](size_t back) -> std::string {
        return recent.size() >= back ? recent[recent.size() - back] : std::string();
    };
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        char ch = sql[i];
        if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
        } else if (ch == '#' || (ch == '-' && i + 2 < n && sql[i + 1] == '-' &&
                                 std::isspace(static_cast<unsigned char>(sql[i + 2])))) {
            size_t e = sql.find('\n', i);
            i = e == std::string_view::npos ? n : e + 1;
        } else if (executable && ch == '*' && i + 1 < n && sql[i + 1] == '/') {
            executable = false;
            i += 2;
        } else if (ch == '/' && i + 1 < n && sql[i + 1] == '*') {
            if (size_t mark = ExecutableCommentMark(sql, i); mark > 0 && !executable) {
                executable = true;
                i += mark;
            } else {
                size_t e = sql.find("*/", i + 2);
                i = e == std::string_view::npos ? n : e + 2;
            }
        } else if (ch == '\'' || ch == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == '\\') {
                    j += 2;
                } else if (sql[j] == ch) {
                    if (j + 1 < n && sql[j + 1] == ch) {
                        j += 2;  // doubled quote inside the text
                    } else {
                        break;
                    }
                } else {
                    ++j;
                }
            }
            const bool closed = j < n;
            const size_t end = closed ? j + 1 : n;
            // After IDENTIFIED every quoted text counts, so that a malformed statement does not
            // show its password either.
            bool secret = identified ||
                          (prev(1) == "(" && (prev(2) == "PASSWORD" || prev(2) == "OLD_PASSWORD")) ||
                          (setPassword && equalsSeen);
            if (secret)
                found.push_back({i, end, closed});
            recent.push_back("'");
            i = end;
        } else if (ch == '`') {
            size_t e = sql.find('`', i + 1);
            i = e == std::string_view::npos ? n : e + 1;
            recent.push_back("`");
        } else if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' || ch == '@' ||
                   static_cast<unsigned char>(ch) >= 0x80) {
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' ||
                             sql[j] == '$' || sql[j] == '@' || static_cast<unsigned char>(sql[j]) >= 0x80))
                ++j;
            std::string word = Upper(sql.substr(i, j - i));
            if (word == "IDENTIFIED")
                identified = true;
            if (word == "PASSWORD" && recent.size() == 1 && recent[0] == "SET")
                setPassword = true;
            recent.push_back(std::move(word));
            i = j;
        } else {
            if (ch == ';') {
                identified = setPassword = equalsSeen = false;
                recent.clear();
            } else {
                if (ch == '=')
                    equalsSeen = true;
                recent.push_back(std::string(1, ch));
            }
            ++i;
        }
    }
    return found;
}

// A part of a text to be masked: [begin, end). A quoted mask is written '***', others ***.
struct Mask {
    size_t begin;
    size_t end;
    bool quoted;
};

// Collects masks and joins those that overlap or touch into one. Masks are added in the order of
// their ends; each is joined at once with the earlier ones it reaches back to, so the work is in
// proportion to the number of masks.
class MaskSet {
  public:
    void add(Mask m) {
        while (!masks_.empty() && m.begin <= masks_.back().end) {
            const Mask& last = masks_.back();
            if (last.begin < m.begin || (last.begin == m.begin && last.quoted))
                m.quoted = last.quoted;
            m.begin = std::min(m.begin, last.begin);
            m.end = std::max(m.end, last.end);
            masks_.pop_back();
        }
        masks_.push_back(m);
    }
    // Joins two sets (each ordered, not touching within itself) into one.
    static MaskSet Union(const MaskSet& a, const MaskSet& b) {
        std::vector<Mask> all;
        all.reserve(a.masks_.size() + b.masks_.size());
        std::merge(a.masks_.begin(), a.masks_.end(), b.masks_.begin(), b.masks_.end(),
                   std::back_inserter(all), [](const Mask& x, const Mask& y) { return x.end < y.end; });
        MaskSet out;
        for (const Mask& m : all)
            out.add(m);
        return out;
    }
    const std::vector<Mask>& masks() const { return masks_; }

    // The text with every mask written over its part. The masks are never searched again, so a
    // secret that looks like a mask cannot make the text grow.
    std::string apply(std::string_view text) const {
        std::string out;
        out.reserve(text.size());
        size_t at = 0;
        for (const Mask& m : masks_) {
            out.append(text.substr(at, m.begin - at));
            out += m.quoted ? "'***'" : "***";
            at = m.end;
        }
        out.append(text.substr(at));
        return out;
    }

  private:
    std::vector<Mask> masks_;  // ordered by begin and by end; none overlap or touch
};

// Finds every occurrence of any of a set of texts in one pass over a text (Aho-Corasick): for
// each position where occurrences end, the longest of them. The time is in proportion to the
// text plus the length of the texts sought.
class SecretFinder {
  public:
    explicit SecretFinder(const std::vector<std::string>& secrets) {
        nodes_.emplace_back();
        for (const std::string& secret : secrets) {
            if (secret.empty())
                continue;
            int node = 0;
            for (unsigned char c : secret) {
                int next = child(node, c);
                if (next < 0) {
                    next = static_cast<int>(nodes_.size());
                    nodes_[node].children.push_back({c, next});
                    nodes_.emplace_back();
                    nodes_[next].depth = nodes_[node].depth + 1;
                }
                node = next;
            }
            nodes_[node].longest = nodes_[node].depth;
        }
        // Failure links breadth first: the longest proper suffix that is also a prefix of a secret.
        std::vector<int> queue;
        for (const auto& [c, next] : nodes_[0].children) {
            rootNext_[c] = next;
            queue.push_back(next);
        }
        for (size_t q = 0; q < queue.size(); ++q) {
            const int node = queue[q];
            if (nodes_[node].longest == 0)
                nodes_[node].longest = nodes_[nodes_[node].fail].longest;
            for (const auto& [c, next] : nodes_[node].children) {
                nodes_[next].fail = step(nodes_[node].fail, c);
                queue.push_back(next);
            }
        }
    }

    bool empty() const { return nodes_.size() == 1; }

    void find(std::string_view text, MaskSet& masks) const {
        if (empty())
            return;
        int node = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            node = step(node, static_cast<unsigned char>(text[i]));
            if (const int len = nodes_[node].longest; len > 0)
                masks.add({i + 1 - static_cast<size_t>(len), i + 1, false});
        }
    }

  private:
    struct Node {
        std::vector<std::pair<unsigned char, int>> children;
        int fail = 0;
        int depth = 0;
        int longest = 0;  // length of the longest secret that ends here, 0 for none
    };
    int child(int node, unsigned char c) const {
        for (const auto& [k, next] : nodes_[node].children)
            if (k == c)
                return next;
        return -1;
    }
    int step(int node, unsigned char c) const {
        if (node == 0)
            return rootNext_[c];
        for (;;) {
            if (int next = child(node, c); next >= 0)
                return next;
            node = nodes_[node].fail;
            if (node == 0)
                return rootNext_[c];
        }
    }
    std::vector<Node> nodes_;
    std::array<int, 256> rootNext_{};  // the root's step for each byte (0: stay at the root)
};

// The masks of a statement: its password literals (quotes and all) and every occurrence of the
// secrets.
MaskSet StatementMasks(std::string_view sql, const SecretFinder& finder) {
    MaskSet literals;
    for (const Literal& l : FindPasswordLiterals(sql))
        literals.add({l.begin, l.end, true});
    MaskSet secrets;
    finder.find(sql, secrets);
    return MaskSet::Union(literals, secrets);
}

}  // namespace

std::vector<std::string> PasswordLiterals(std::string_view sql) {
    std::vector<std::string> out;
    for (const Literal& l : FindPasswordLiterals(sql)) {
        const size_t innerEnd = l.closed ? l.end - 1 : l.end;
        out.emplace_back(sql.substr(l.begin + 1, innerEnd - (l.begin + 1)));
    }
    return out;
}

std::string HidePasswords(std::string_view sql) {
    return HideInStatement(sql, {});
}

std::string HideSecrets(std::string_view text, const std::vector<std::string>& secrets) {
    MaskSet masks;
    SecretFinder(secrets).find(text, masks);
    return masks.apply(text);
}

std::string HideInStatement(std::string_view sql, const std::vector<std::string>& secrets) {
    return StatementMasks(sql, SecretFinder(secrets)).apply(sql);
}

std::string HideInServerError(std::string_view error, std::string_view sql,
                              const std::vector<std::string>& secrets) {
    const SecretFinder finder(secrets);
    MaskSet masks;
    finder.find(error, masks);

    // The server quotes the statement from the place of a syntax error: "near '<text>' at line N",
    // the text cut after 80 characters and "..." added. A cut can leave only the first part of a
    // password, which no secret matches whole; so the part of the quote that lies over a masked
    // part of the statement is masked too.
    const size_t near = error.find("near '");
    const size_t close = error.rfind("' at line ");
    if (near == std::string_view::npos || close == std::string_view::npos || close < near + 6)
        return masks.apply(error);
    const size_t from = near + 6;
    std::string_view quote = error.substr(from, close - from);
    const MaskSet statementMasks = StatementMasks(sql, finder);
    if (quote.empty() || statementMasks.masks().empty())
        return masks.apply(error);
    if (sql.find(quote) == std::string_view::npos && quote.size() >= 3 &&
        quote.substr(quote.size() - 3) == "...")
        quote.remove_suffix(3);
    std::vector<Mask> mapped;
    bool located = false;
    const std::vector<Mask>& inStatement = statementMasks.masks();
    for (size_t at = sql.find(quote); at != std::string_view::npos && !quote.empty();
         at = sql.find(quote, at + 1)) {
        located = true;
        // The statement's masks that reach into [at, at + quote size).
        auto m = std::lower_bound(inStatement.begin(), inStatement.end(), at,
                                  [](const Mask& x, size_t pos) { return x.end <= pos; });
        for (; m != inStatement.end() && m->begin < at + quote.size(); ++m) {
            const size_t b = std::max(m->begin, at), e = std::min(m->end, at + quote.size());
            // A password literal wholly inside the quote keeps its quotes around the mask.
            mapped.push_back({from + b - at, from + e - at, m->quoted && b == m->begin && e == m->end});
        }
    }
    // A quote that cannot be found in the statement (another character set) is masked whole.
    if (!located)
        mapped.push_back({from, close, false});
    std::sort(mapped.begin(), mapped.end(), [](const Mask& x, const Mask& y) { return x.end < y.end; });
    MaskSet inQuote;
    for (const Mask& m : mapped)
        inQuote.add(m);
    return MaskSet::Union(masks, inQuote).apply(error);
}

bool IsSecretName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("pass") != std::string::npos || lower.find("pwd") != std::string::npos;
}

}  // namespace dravn
