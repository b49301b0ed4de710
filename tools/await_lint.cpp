// await_lint: fails on a lambda with owning captures written inside a co_await expression.
//
// g++ 12 destroys such a lambda temporary twice (a double free with a std::string capture, a use count
// that ends at -1 with a shared_ptr). Wait handlers cannot own captures at all (the handler type rejects
// them at compile time); this check covers the forms that type cannot see, such as a lambda handed to a
// std::function parameter or a task factory inside the co_await. Allowed captures there: none, `this`,
// `&`, `&name`. Build the callable in a statement of its own instead.
//
//   await_lint DIR...   exit 0 when clean; 1 with one "file:line: ..." line per finding; 2 on bad use
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Comments and literals become spaces (newlines kept), so that brackets and lines stay where they were.
std::string blankCommentsAndLiterals(const std::string& src) {
    std::string out = src;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (size_t i = 0; i < src.size(); ++i) {
        char c = src[i], n = i + 1 < src.size() ? src[i + 1] : '\0';
        switch (state) {
            case Code:
                if (c == '/' && n == '/') state = Line, out[i] = ' ';
                else if (c == '/' && n == '*') state = Block, out[i] = ' ';
                else if (c == '"') state = Str;
                else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])))) state = Chr;
                break;
            case Line:
                if (c == '\n') state = Code;
                else out[i] = ' ';
                break;
            case Block:
                if (c == '*' && n == '/') out[i] = out[i + 1] = ' ', ++i, state = Code;
                else if (c != '\n') out[i] = ' ';
                break;
            case Str:
            case Chr:
                if (c == '\\') {
                    out[i] = ' ';
                    if (i + 1 < src.size() && src[i + 1] != '\n') out[++i] = ' ';
                } else if ((state == Str && c == '"') || (state == Chr && c == '\'')) {
                    state = Code;
                } else if (c != '\n') {
                    out[i] = ' ';
                }
                break;
        }
    }
    return out;
}

bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\n"), e = s.find_last_not_of(" \t\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool plainCapture(const std::string& item) {
    std::string c = trim(item);
    if (c.empty() || c == "this" || c == "&") return true;
    if (c[0] != '&') return false;
    std::string name = trim(c.substr(1));
    if (name.empty()) return false;
    for (char ch : name)
        if (!isIdent(ch)) return false;  // `&x = y` is a reference too, but keep the rule simple
    return true;
}

// Finds the end of the co_await expression starting at `from`: a `;` at depth 0, or a bracket closing
// one opened before it (a co_await inside a condition).
size_t expressionEnd(const std::string& s, size_t from) {
    int depth = 0;
    for (size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            if (--depth < 0) return i;
        } else if (c == ';' && depth == 0) {
            return i;
        }
    }
    return s.size();
}

struct Finding {
    size_t offset;
    std::string capture;
};

void lambdasIn(const std::string& s, size_t begin, size_t end, std::vector<Finding>& out) {
    for (size_t i = begin; i < end; ++i) {
        if (s[i] != '[' || (i + 1 < end && s[i + 1] == '[')) continue;
        // A lambda's `[` follows an operator or an opening bracket, never a name or a closing bracket.
        size_t p = i;
        while (p > begin && std::isspace(static_cast<unsigned char>(s[p - 1]))) --p;
        char prev = p > begin ? s[p - 1] : '(';
        if (isIdent(prev) || prev == ')' || prev == ']' || prev == '>' || prev == '[') {
            bool keyword = false;
            for (const char* kw : {"return", "co_await", "co_return", "co_yield"}) {
                size_t len = std::string(kw).size();
                if (p >= len && s.compare(p - len, len, kw) == 0 && (p == len || !isIdent(s[p - len - 1]))) keyword = true;
            }
            if (!keyword) continue;
        }
        int depth = 0;
        size_t close = i;
        for (; close < end; ++close) {
            if (s[close] == '[') ++depth;
            else if (s[close] == ']' && --depth == 0) break;
        }
        if (close >= end) continue;
        size_t q = close + 1;
        while (q < end && std::isspace(static_cast<unsigned char>(s[q]))) ++q;
        if (q >= end || !(s[q] == '(' || s[q] == '{' || s[q] == '<' || s.compare(q, 7, "mutable") == 0)) continue;
        std::string inner = s.substr(i + 1, close - i - 1);
        // Split at top-level commas: an init-capture may hold a call with commas.
        int d = 0;
        std::string item;
        bool owning = false;
        for (char c : inner + ",") {
            if (c == '(' || c == '{' || c == '[' || c == '<') ++d;
            if (c == ')' || c == '}' || c == ']' || c == '>') --d;
            if (c == ',' && d == 0) {
                owning |= !plainCapture(item);
                item.clear();
            } else {
                item += c;
            }
        }
        if (owning) out.push_back({i, "[" + trim(inner) + "]"});
        i = close;
    }
}

int lineOf(const std::string& s, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < s.size(); ++i) line += s[i] == '\n';
    return line;
}

int lintFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string code = blankCommentsAndLiterals(buf.str());
    int found = 0;
    for (size_t at = code.find("co_await"); at != std::string::npos; at = code.find("co_await", at + 8)) {
        if ((at > 0 && isIdent(code[at - 1])) || (at + 8 < code.size() && isIdent(code[at + 8]))) continue;
        std::vector<Finding> findings;
        lambdasIn(code, at + 8, expressionEnd(code, at + 8), findings);
        for (const Finding& f : findings) {
            std::cout << file.string() << ":" << lineOf(code, f.offset) << ": lambda capturing " << f.capture
                      << " inside a co_await expression; build it in a statement of its own\n";
            ++found;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: await_lint DIR...\n";
        return 2;
    }
    int findings = 0, files = 0;
    for (int a = 1; a < argc; ++a) {
        std::error_code ec;
        if (!fs::is_directory(argv[a], ec)) {
            std::cerr << "await_lint: not a folder: " << argv[a] << "\n";
            return 2;
        }
        for (const auto& entry : fs::recursive_directory_iterator(argv[a])) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            ++files;
            findings += lintFile(entry.path());
        }
    }
    std::cout << files << " files, " << findings << " lambda temporaries with owning captures inside co_await\n";
    return findings ? 1 : 0;
}
