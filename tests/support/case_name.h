// Names for the cases of parameterised tests: a case's description turned into a test name
// ("remove the next element" gives "RemoveTheNextElement").
#pragma once

#include <cctype>
#include <string>

namespace testing_support {

inline std::string CaseName(const std::string& description) {
  std::string name;
  bool upper = true;
  for (char ch : description) {
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case after its field `what`.
struct NameFromWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace testing_support
