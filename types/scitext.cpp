/*
 * Turns extended-precision values into fixed-layout text and reads numbers back from text. Both
 * formatters throw RealRangeError for a NaN or an infinity before printing. parseNumber runs
 * readNumber from position 0 and then accepts only trailing blanks and tabs, so both readers share
 * one grammar.
 */
#include "types/scitext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace svx {

std::string formatSci(long double v)
{
    // "nan" and "inf" contain no 'e', so the split below would find no exponent.
    if (std::isnan(v) || std::isinf(v)) throw RealRangeError(v);
    char buf[64];
    // %.14Le rounds to 15 significant digits in the current rounding mode.
    std::snprintf(buf, sizeof buf, "%.14Le", v);
    std::string s(buf);  // e.g. "1.20000000000000e+01" or "-1.2...e-05"
    const auto epos = s.find('e');
    std::string mant = s.substr(0, epos);
    const char esign = s[epos + 1];
    const int expo = std::atoi(s.c_str() + epos + 2);
    if (mant[0] != '-') mant.insert(mant.begin(), ' ');
    char ebuf[16];
    // For 12, mant is " 1.20000000000000" (17 characters) and ebuf is "E+0001" (6), which fills
    // the width of 23 exactly.
    std::snprintf(ebuf, sizeof ebuf, "E%c%04d", esign, expo);
    std::string out = mant + ebuf;
    if (out.size() < std::size_t(SciTextWidth)) out.insert(0, SciTextWidth - out.size(), ' ');
    return out;
}

std::string formatFixed(long double v, int width, int decimals)
{
    if (std::isnan(v) || std::isinf(v)) throw RealRangeError(v);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, v);
    return buf;
}

bool readNumber(std::string_view text, std::size_t& pos, long double& out)
{
    std::size_t p = pos;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) ++p;
    const std::size_t start = p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    std::size_t digits = 0;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++digits;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++digits;
    }
    // Counts digits on both sides of the point: ".5" and "5." pass, a lone sign or point fails.
    if (digits == 0) return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        std::size_t ed = 0;
        while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q]))) ++q, ++ed;
        // An exponent mark without digits is not consumed: "2E+" yields 2 and leaves pos at the
        // 'E'.
        if (ed > 0) p = q;
    }
    // strtold needs a terminated string, which a string_view does not guarantee.
    const std::string num(text.substr(start, p - start));
    char* end = nullptr;
    const long double v = std::strtold(num.c_str(), &end);
    if (end != num.c_str() + num.size()) return false;
    out = v;
    pos = p;
    return true;
}

bool parseNumber(std::string_view text, long double& out)
{
    std::size_t pos = 0;
    long double v = 0;
    if (!readNumber(text, pos, v)) return false;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos != text.size()) return false;
    out = v;
    return true;
}

}  // namespace svx
