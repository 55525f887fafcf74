// What a call refused with: the message of the Error it threw, or "accepted" when it threw
// none, so that a test compares the whole message in one expectation.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

template <class Error>
std::string MessageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Error& error) {
    return error.what();
  }
  return "accepted";
}

}  // namespace testing_support
