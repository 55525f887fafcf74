// Downcast: the object itself when it is of the asked-for class or derives from it, the null
// object otherwise, also for the null object.
#include <gtest/gtest.h>

#include "platform/object.h"

namespace {

using platform::Downcast;
using platform::Object;
using platform::Ref;

struct Base : Object {};
struct Derived : Base {};
struct Unrelated : Object {};

TEST(DowncastTest, YieldsTheObjectForItsClassOrABaseAndNullOtherwise) {
  const Ref<Object> derived = std::make_shared<Derived>();
  const Ref<Object> base = std::make_shared<Base>();
  const Ref<Object> none;

  EXPECT_EQ(Downcast<Derived>(derived), derived);
  EXPECT_EQ(Downcast<Base>(derived), derived);
  EXPECT_EQ(Downcast<Object>(derived), derived);
  EXPECT_EQ(Downcast<Base>(base), base);

  EXPECT_EQ(Downcast<Derived>(base), nullptr);
  EXPECT_EQ(Downcast<Unrelated>(derived), nullptr);
  EXPECT_EQ(Downcast<Base>(none), nullptr);
  EXPECT_EQ(Downcast<Object>(none), nullptr);
}

TEST(DowncastTest, SharesOwnershipWithTheOriginal) {
  std::weak_ptr<Derived> weak;
  Ref<Base> as_base;
  {
    const Ref<Object> original = std::make_shared<Derived>();
    weak = Downcast<Derived>(original);
    as_base = Downcast<Base>(original);
  }
  EXPECT_FALSE(weak.expired()) << "the downcast reference keeps the object alive";
  as_base.reset();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
