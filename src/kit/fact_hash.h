#pragma once
// The fact hash: the sum of every byte of a text times its 1-based position raised to 1.1,
// written with 14 significant digits ("%.14g"); "abc" gives "638.55618134518". It names a lie
// for good ("lie.txt" keeps these texts) and keys cached pictures, so its value may never
// change: this is the one implementation, behind StringExtensions::getQuarnHash and the lie
// catalogue's ids alike.
//
// It is computed for every lie at each rebuild of the lie lists (a million at the largest
// content), so the sum reads its weights from a table and can run over several texts side by
// side, and the text is made without printf; every shortcut gives exactly printf's digits.
#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

class FactHash {
public:
    // Room for any text that format writes.
    using Buffer = char[64];
    // Most texts addSideBySide takes at once.
    static constexpr size_t kSideBySide = 8;

    // The sum of a whole text.
    static double of(std::string_view text) { return add(0.0, text, 0); }
    // Continues a sum over `text` as if it followed `start` bytes already summed: the sum of
    // a text split in two is add(add(0, head, 0), tail, head.size()).
    static double add(double sum, std::string_view text, size_t start);
    // add for count (<= kSideBySide) texts that each follow the same `start` bytes whose sum
    // is `from`, written to sums[0..count). Each sum adds its own bytes in the same order as
    // add, so the values are the same; side by side the processor overlaps the chains of
    // additions, where one text alone waits for each addition before the next.
    static void addSideBySide(size_t count, double from, size_t start, const std::string_view* texts, double* sums);
    // The "%.14g" text of a sum, written into buf.
    static std::string_view format(double sum, Buffer& buf);
    static std::string text(double sum);
};

}  // namespace kit
