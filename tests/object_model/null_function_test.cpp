// The stand-by callback: calling it raises the platform's null-function error.
#include "platform/null_function.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(NullFunctionTest, CallingItRaisesTheNullFunctionErrorWithItsText) {
  // The first template argument is the return type and the others are the parameters, so this
  // pointer takes a double and a string.
  auto* stand_by = &platform::NullFunction<int, double, const char*>;
  try {
    stand_by(1.0, "x");
    FAIL() << "the null function returned";
  } catch (const platform::NullFunctionError& error) {
    EXPECT_STREQ(error.what(), "Attempt to call uninitialized function pointer");
    // Handlers written for std::runtime_error must catch this error too.
    EXPECT_NE(dynamic_cast<const std::runtime_error*>(&error), nullptr);
  }
}

}  // namespace
