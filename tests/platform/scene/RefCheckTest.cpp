#include <gtest/gtest.h>

#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace pz {
namespace {

// Programmer errors fail where they happen in tests and development builds
// instead of reading freed memory further on.
TEST(RefCheckDeathTest, GoingThroughADeadOrEmptyHandleAbortsWithItsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Ref<SceneObject> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr) << "asking is always allowed";
    EXPECT_DEATH((void)empty->Name(), "a handle whose target is gone was dereferenced");
    EXPECT_DEATH((void)(*empty).Name(), "check failed");
}

}  // namespace
}  // namespace pz
