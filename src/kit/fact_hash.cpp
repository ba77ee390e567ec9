#include "kit/fact_hash.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kit {

namespace {

// pow(i, 1.1) for the first positions, computed once: the weights of the fact hash. The
// values are exactly those of the power function, so a table look-up and a call to pow give
// the same sum.
class PositionWeights {
public:
    static constexpr size_t kTable = 4096;
    PositionWeights() {
        for (size_t i = 0; i < kTable; ++i) m_w[i] = std::pow(static_cast<double>(i), 1.1);
    }
    double operator()(size_t i) const { return i < kTable ? m_w[i] : std::pow(static_cast<double>(i), 1.1); }
    // The table itself, for positions below kTable.
    const double* table() const { return m_w; }

private:
    double m_w[kTable];
};

const PositionWeights& weights() {
    static const PositionWeights w;
    return w;
}

// Adds each byte times its 1-based position raised to 1.1, in order, continuing the
// positions after `start` bytes.
double hashPart(double sum, std::string_view text, size_t start) {
    const auto& w = weights();
    for (size_t i = 0; i < text.size(); ++i)
        sum += static_cast<double>(static_cast<unsigned char>(text[i])) * w(start + i + 1);
    return sum;
}

// hashPart of N texts at once, each going on from `from` after `start` bytes. Each sum adds
// its own bytes in its own order, exactly as hashPart does, so the values are the same; taking
// the texts side by side only lets the processor overlap the N chains of additions, where one
// text alone waits for each addition before the next.
template <size_t N>
void hashSideBySide(double from, size_t start, const std::string_view* texts, double* sums) {
    size_t common = texts[0].size();
    for (size_t l = 1; l < N; ++l) common = std::min(common, texts[l].size());
    const double* w = weights().table();
    // Positions start + i + 1 stay inside the table.
    const size_t inTable = start + 1 < PositionWeights::kTable ? PositionWeights::kTable - 1 - start : 0;
    const size_t together = std::min(common, inTable);
    const unsigned char* bytes[N];
    double s[N];
    for (size_t l = 0; l < N; ++l) {
        bytes[l] = reinterpret_cast<const unsigned char*>(texts[l].data());
        s[l] = from;
    }
    for (size_t i = 0; i < together; ++i) {
        const double wi = w[start + i + 1];
        for (size_t l = 0; l < N; ++l) s[l] += static_cast<double>(bytes[l][i]) * wi;
    }
    for (size_t l = 0; l < N; ++l) sums[l] = hashPart(s[l], texts[l].substr(together), start + together);
}

// The sums of up to 8 texts side by side.
void hashGroup(size_t count, double from, size_t start, const std::string_view* texts, double* sums) {
    switch (count) {
        case 1:
            return hashSideBySide<1>(from, start, texts, sums);
        case 2:
            return hashSideBySide<2>(from, start, texts, sums);
        case 3:
            return hashSideBySide<3>(from, start, texts, sums);
        case 4:
            return hashSideBySide<4>(from, start, texts, sums);
        case 5:
            return hashSideBySide<5>(from, start, texts, sums);
        case 6:
            return hashSideBySide<6>(from, start, texts, sums);
        case 7:
            return hashSideBySide<7>(from, start, texts, sums);
        case 8:
            return hashSideBySide<8>(from, start, texts, sums);
        default:
            return;
    }
}

// Powers of ten, exact as doubles and as integers.
constexpr double kTenTo[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
constexpr uint64_t kTenToInt[] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull};

// The "%.14g" text of a number (std::to_chars with a precision is defined as printf's),
// written into buf.
//
// Sums from 1 up to 1e14, which is every sum of a non-empty text, take an exact shortcut:
// the number is m * 2^e with integer m < 2^53 and -52 <= e < 0, so v * 10^k for the k that
// leaves 14 digits before the point is the integer m * 10^k (below 2^97) shifted right by -e,
// and its remainder decides the rounding to nearest, ties to even, as printf rounds. The
// digits are then written in the fixed form %g uses for such numbers, without trailing zeros.
// Anything else (0, rounding up to 1e14 and beyond) goes to std::to_chars.
std::string_view fourteenDigits(double v, char (&buf)[64]) {
    if (v >= 1.0 && v < 1e14) {
        int x = 0;  // the decimal exponent: 10^x <= v < 10^(x+1)
        while (v >= kTenTo[x + 1]) ++x;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
        const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7ff);  // -e, 6..52
        using Wide = unsigned __int128;
        const Wide n = static_cast<Wide>(m) * kTenToInt[13 - x];
        Wide q = n >> shift;
        const Wide rest = n - (q << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        uint64_t d = static_cast<uint64_t>(q);  // 14 digits, or 10^14 after rounding up
        if (d == kTenToInt[14]) {
            d = kTenToInt[13];
            ++x;
        }
        if (x < 14) {
            char digits[14];
            for (int i = 13; i >= 0; --i) {
                digits[i] = static_cast<char>('0' + d % 10);
                d /= 10;
            }
            int end = 14;  // the fraction's trailing zeros go
            while (end > x + 1 && digits[end - 1] == '0') --end;
            char* out = buf;
            for (int i = 0; i <= x; ++i) *out++ = digits[i];
            if (end > x + 1) {
                *out++ = '.';
                for (int i = x + 1; i < end; ++i) *out++ = digits[i];
            }
            return std::string_view(buf, static_cast<size_t>(out - buf));
        }
    }
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 14);
    return std::string_view(buf, static_cast<size_t>(res.ptr - buf));
}

}  // namespace

double FactHash::add(double sum, std::string_view text, size_t start) { return hashPart(sum, text, start); }

void FactHash::addSideBySide(size_t count, double from, size_t start, const std::string_view* texts, double* sums) {
    hashGroup(count, from, start, texts, sums);
}

std::string_view FactHash::format(double sum, Buffer& buf) { return fourteenDigits(sum, buf); }

std::string FactHash::text(double sum) {
    Buffer buf;
    return std::string(fourteenDigits(sum, buf));
}

}  // namespace kit
