// Libraries opened at run time: a function table filled from a library that is there, and a
// clear refusal, naming what is missing, when the library or one of its functions is not.
#include "base/runtime_library.h"

#include <gtest/gtest.h>

#include <cmath>

using base::RuntimeLibrary;

TEST(RuntimeLibrary, FillsATableOrSaysWhatIsMissing) {
    struct {
        decltype(&::cos) cos = nullptr;
        decltype(&::sqrt) sqrt = nullptr;
    } table;
    RuntimeLibrary libm("libm.so.6");
    libm.bind(table.cos, "cos");
    libm.bind(table.sqrt, "sqrt");
    ASSERT_TRUE(libm.ok()) << libm.error();
    EXPECT_EQ(libm.error(), "");
    EXPECT_DOUBLE_EQ(table.sqrt(2.25), 1.5);
    EXPECT_DOUBLE_EQ(table.cos(0.0), 1.0);

    decltype(&::cos) nothing = nullptr;
    libm.bind(nothing, "no_such_function_here");
    EXPECT_FALSE(libm.ok());
    EXPECT_EQ(nothing, nullptr);
    EXPECT_NE(libm.error().find("no_such_function_here"), std::string::npos) << libm.error();

    RuntimeLibrary missing("libquibbly-not-installed.so.9");
    decltype(&::cos) f = &::cos;
    missing.bind(f, "cos");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(f, nullptr);
    EXPECT_NE(missing.error().find("libquibbly-not-installed.so.9"), std::string::npos) << missing.error();
}
